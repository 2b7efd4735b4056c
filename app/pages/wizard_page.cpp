#include "app/pages/wizard_page.h"

#include "app/pages/dialog_template.h"
#include "app/pages/page_art.h"
#include "app/pages/program_look.h"
#include "app/pages/window_placement.h"
#include "app/tessarine_app.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QWindow>
#include <algorithm>

std::atomic<int> CWizardPage::s_nAliveWorkers{0};

namespace {

// Enter and Escape do nothing on a page: the key is swallowed before any control or the
// dialog itself sees it, so no default button is pressed and no page is cancelled.
class CKeyNeutraliser : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) {
            return false;
        }
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape) {
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        return widget != nullptr && qobject_cast<CWizardPage*>(widget->window()) != nullptr;
    }
};

void InstallSharedUiOnce() {
    static bool installed = false;
    if (installed || qApp == nullptr) {
        return;
    }
    installed = true;
    qApp->installEventFilter(new CKeyNeutraliser(qApp));
    ApplyProgramLook();
}

QFont PageFont() {
    QFont font = QApplication::font();
    font.setPointSize(8);
    return font;
}

} // namespace

CWizardPage::CWizardPage(int nTemplateId, QWidget* pParent, PageOptions options)
    : QDialog(pParent), m_nTemplateId(nTemplateId), m_options(std::move(options)) {
    InstallSharedUiOnce();
    setWindowFlags(m_options.bCaptionBar ? Qt::Dialog | Qt::WindowTitleHint |
                                               Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                                         : Qt::Window | Qt::FramelessWindowHint);
    m_progressTimer.setInterval(100);
    m_placeCheck.setSingleShot(true);
    m_placeCheck.setInterval(250);
    connect(&m_placeCheck, &QTimer::timeout, this, &CWizardPage::checkRecordedPlace);
    connect(&m_progressTimer, &QTimer::timeout, this, [this] { OnTimer(ID_PROGRESS_TIMER); });
}

CWizardPage::~CWizardPage() {
    WaitForWorker();
}

BOOL CWizardPage::Create() {
    setFont(PageFont());
    const DialogTemplate dialog = LoadDialogTemplate(m_nTemplateId);
    if (dialog.IsValid()) {
        setFixedSize(DialogUnitsToPixels(dialog.sizeUnits, font()));
        BuildDialogControls(dialog, this);
    } else {
        qWarning("Dialog template %d is missing", m_nTemplateId);
    }
    applyPrologue();
    return OnInitDialog();
}

void CWizardPage::applyPrologue() {
    applyTheme();
    setUpHelpMenu();
    setUpSharedButtons();
    setWindowTitle(kAppCaption);
}

void CWizardPage::applyTheme() {
    // Every other page takes the application's palette as it is.
    if (!m_options.bStyledLook) {
        setPalette(PlainPagePalette());
    }
}

void CWizardPage::setUpHelpMenu() {
    auto* button = GetDlgItem<QPushButton>(m_options.nHelpControl);
    if (button == nullptr) {
        return;
    }
    m_menuHelp = new QMenu(QStringLiteral("Help_Menu"), this);
    for (const auto& [text, command] : {std::pair{QStringLiteral("Help"), ID_HELP_CONTENTS},
                                        std::pair{QStringLiteral("About"), ID_HELP_ABOUT}}) {
        m_menuHelp->addAction(text)->setData(command);
    }
    button->setMenu(m_menuHelp);
    connect(m_menuHelp, &QMenu::triggered, this,
            [this](QAction* action) { OnClickedHelp(action->data().toInt()); });
}

void CWizardPage::setUpSharedButtons() {
    SetButtonArt(m_options.nHelpControl, IDB_PNG_HELP,
                 QStringLiteral("Help for Velmora Tessarine"));
    SetButtonArt(IDCANCEL, IDB_PNG_CLOSE, QStringLiteral("Close the application"));
    SetButtonArt(IDC_NEXT, IDB_PNG_NEXT, QStringLiteral("Click next to continue the application"));
    SetButtonArt(m_options.nBackControl, IDB_PNG_BACK,
                 QStringLiteral("Click back button to get on the previous page"));
    SetButtonArt(IDC_MINIMIZE, IDI_CAPTION_MINIMIZE, QStringLiteral("Minimize the application"));
    SetButtonArt(IDC_CAPTION_CLOSE, IDI_CAPTION_CLOSE, QStringLiteral("Close the application"));

    connectButton(IDC_MINIMIZE, [this] { OnClickedMinimize(); });
    connectButton(IDC_CAPTION_CLOSE, [this] { OnClickedCaptionClose(); });
    connectButton(IDCANCEL, [this] { OnClickedClose(); });
    if (m_options.nBackControl != 0) {
        connectButton(m_options.nBackControl, [this] { OnClickedBack(); });
    }
}

void CWizardPage::SetButtonArt(int nId, int nImageResource, const QString& strToolTip) {
    if (nId == 0) {
        return;
    }
    if (auto* button = GetDlgItem<QAbstractButton>(nId)) {
        // The caption buttons lie on the header picture, which is dark on every page; the
        // others on the page's own button face.
        const bool bOnBanner = nId == IDC_MINIMIZE || nId == IDC_CAPTION_CLOSE;
        button->setIcon(PageImage(nImageResource, bOnBanner ? ProgramPalette() : palette()));
        button->setToolTip(strToolTip);
    }
}

void CWizardPage::connectButton(int nId, std::function<void()> handler) {
    if (auto* button = GetDlgItem<QAbstractButton>(nId)) {
        connect(button, &QAbstractButton::clicked, this,
                [handler = std::move(handler)] { handler(); });
    }
}

CWizardPage* CWizardPage::GetParentPage() const {
    return qobject_cast<CWizardPage*>(parentWidget());
}

bool CWizardPage::IsBusyOrWorking() const {
    return theApp.IsBusy() == 1 || IsWorkerAlive();
}

bool CWizardPage::RefuseWhileBusy(const QString& text) {
    if (!IsBusyOrWorking()) {
        return false;
    }
    ShowMessage(text);
    return true;
}

void CWizardPage::OnClickedClose() {
    if (!m_options.strCloseBusyText.isEmpty() && RefuseWhileBusy(m_options.strCloseBusyText)) {
        return;
    }
    if (!theApp.GetPrompts().AskYesNo(this, kTextConfirmClose, PromptIcon::Question)) {
        return;
    }
    theApp.GetPrompts().OpenUrl(theApp.GetProductPageUrl());
    theApp.RequestQuit();
}

void CWizardPage::OnClickedBack() {
    if (RefuseWhileBusy(kTextStopToContinue)) {
        return;
    }
    ReturnToParentPage();
}

void CWizardPage::ReturnToParentPage() {
    // The parent takes this page's place while this page is still on screen.
    if (CWizardPage* parent = GetParentPage()) {
        parent->ShowInPlaceOf(*this);
    }
    done(1);
}

void CWizardPage::ShowInPlaceOf(const QWidget& other) {
    move(KeptOnScreen(QRect(StandingPosition(other), frameGeometry().size())).topLeft());
    show();
}

QPoint CWizardPage::StandingPosition(const QWidget& window) {
    // The frame's corner, from where the window system shows the client area.
    return window.pos() + ShownClientPosition(window) - window.geometry().topLeft();
}

void CWizardPage::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    if (event->spontaneous() && isVisible()) {
        m_placeCheck.start();
    }
}

void CWizardPage::checkRecordedPlace() {
    if (!isVisible() || m_bDragging) {
        return;
    }
    // The window system's report of where the page went can be stale: just after a mapping the
    // window manager may still move the frame that holds the page, which tells the page
    // nothing. Boxes and menus go by the recorded place, so it is set right.
    const QPoint standing = StandingPosition(*this);
    if (standing != pos()) {
        move(standing);
    }
}

CWizardPage* CWizardPage::PageOnScreen() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* page = qobject_cast<CWizardPage*>(window);
        if (page != nullptr && page->isVisible() && !page->m_options.bCaptionBar) {
            return page;
        }
    }
    return nullptr;
}

void CWizardPage::OnClickedHelp(int nCommand) {
    if (nCommand == ID_HELP_ABOUT) {
        theApp.ShowAboutBox();
    } else if (nCommand == ID_HELP_CONTENTS) {
        theApp.ShowHelpFile();
    }
}

void CWizardPage::OnClickedMinimize() {
    showMinimized();
}

void CWizardPage::OnTimer(int nIDEvent) {
    if (nIDEvent != ID_PROGRESS_TIMER) {
        return;
    }
    auto* bar = GetDlgItem<QProgressBar>(IDC_PROGRESS);
    if (bar == nullptr) {
        return;
    }
    const int position = bar->value();
    if (position == 1000) {
        bar->setRange(0, 1000);
        bar->setValue(0);
    } else if (position < 1000) {
        bar->setValue(position + 1);
    }
}

PromptAnswer CWizardPage::ShowMessage(const QString& text, PromptIcon icon, PromptButtons buttons) {
    return RunOnUiThread(
        [&] { return theApp.GetPrompts().MessageBox(this, text, kAppCaption, icon, buttons); });
}

void CWizardPage::StartProgressAnimation() {
    RunOnUiThread([this] {
        if (auto* bar = GetDlgItem<QProgressBar>(IDC_PROGRESS)) {
            bar->show();
            bar->setRange(0, 1000);
            bar->setValue(0);
        }
        m_progressTimer.start();
    });
}

void CWizardPage::StopProgressAnimation() {
    RunOnUiThread([this] { m_progressTimer.stop(); });
}

void CWizardPage::StartWorker(std::function<void()> work) {
    WaitForWorker(); // a page runs one worker at a time
    m_bWorkerAlive.store(true);
    s_nAliveWorkers.fetch_add(1);
    const int generation = ++m_nWorkerGeneration;
    m_worker = std::thread([this, generation, work = std::move(work)] {
        work();
        // Announce the end while the page is certainly alive (it waits for the flag below).
        QMetaObject::invokeMethod(
            this, [this, generation] { finishWorker(generation); }, Qt::QueuedConnection);
        s_nAliveWorkers.fetch_sub(1);
        m_bWorkerAlive.store(false);
    });
}

void CWizardPage::finishWorker(int nGeneration) {
    if (nGeneration != m_nWorkerGeneration) {
        return; // a later worker runs already; the earlier one was joined when it started
    }
    if (!m_bWorkerAlive.load() && m_worker.joinable()) {
        m_worker.join();
    }
    Q_EMIT workerFinished();
}

bool CWizardPage::IsWorkerAliveInChain() const {
    if (IsWorkerAlive()) {
        return true;
    }
    const auto pages = findChildren<CWizardPage*>();
    return std::any_of(pages.begin(), pages.end(),
                       [](const CWizardPage* page) { return page->IsWorkerAlive(); });
}

void CWizardPage::WaitForWorker() {
    if (!m_worker.joinable()) {
        return;
    }
    // The worker may be waiting for this thread: it calls into this page (RunOnUiThread) or
    // the application object (the file list's rows). Serve exactly those calls and nothing
    // else, so that waiting is safe also while the page or its parent is being destroyed.
    while (m_bWorkerAlive.load()) {
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        if (QCoreApplication* app = QCoreApplication::instance()) {
            QCoreApplication::sendPostedEvents(app, QEvent::MetaCall);
        }
        QThread::msleep(1);
    }
    if (m_worker.joinable()) { // the end notice may have joined it meanwhile
        m_worker.join();
    }
}

void CWizardPage::WaitForAllWorkers() {
    while (s_nAliveWorkers.load() > 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
}

void CWizardPage::setVisible(bool visible) {
    if (visible && !isVisible() && !testAttribute(Qt::WA_Moved)) {
        placeFirstTime();
    }
    QDialog::setVisible(visible);
}

void CWizardPage::placeFirstTime() {
    if (m_options.bCaptionBar) {
        PlaceCentredOver(*this, PageOnScreen());
    } else {
        move(KeptOnScreen(QRect(CentredIn(PointerScreenArea(), size()), size())).topLeft());
    }
}

void CWizardPage::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_options.bCaptionBar && windowHandle() != nullptr) {
        windowHandle()->setTransientParent(nullptr);
    }
}

void CWizardPage::closeEvent(QCloseEvent* event) {
    if (m_options.bCaptionBar) {
        QDialog::closeEvent(event);
        return;
    }
    event->ignore();
    OnClickedClose();
}

void CWizardPage::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CWizardPage::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QDialog::mousePressEvent(event);
        return;
    }
    // The page is gripped at the point pressed and follows the pointer by itself while the
    // button is held. The window manager's own move is not used: asked for just as the button
    // goes up, it moves the page with the pointer until the next click, anywhere on the
    // screen, and tells the program where it left the page only at that click.
    m_pressPos = event->globalPosition().toPoint();
    m_dragGrip = *m_pressPos - StandingPosition(*this);
    m_bDragging = false;
    event->accept();
}

void CWizardPage::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragGrip || !(event->buttons() & Qt::LeftButton)) {
        endDrag(); // a release that the page did not see ends the drag too
        QDialog::mouseMoveEvent(event);
        return;
    }
    const QPoint globalPos = event->globalPosition().toPoint();
    // A click whose pointer shakes a little moves nothing; once the pointer has gone the drag
    // distance, the page stands where the grip point is, not that distance behind it.
    m_bDragging = m_bDragging || (globalPos - m_pressPos.value_or(globalPos)).manhattanLength() >=
                                     QApplication::startDragDistance();
    if (m_bDragging) {
        move(globalPos - *m_dragGrip);
    }
    event->accept();
}

void CWizardPage::mouseReleaseEvent(QMouseEvent* event) {
    endDrag();
    QDialog::mouseReleaseEvent(event);
}

void CWizardPage::hideEvent(QHideEvent* event) {
    endDrag();
    QDialog::hideEvent(event);
}

void CWizardPage::endDrag() {
    m_pressPos.reset();
    m_dragGrip.reset();
    m_bDragging = false;
}
