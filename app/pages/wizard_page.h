#pragma once
// The base of every wizard page (and, with fewer parts, of the About box).
//
// What a page gets from it:
//  - a frameless window built from its dialog template in res/dialogs/<id>.tpl (see
//    dialog_template.h): every control is a direct child whose object name is its control
//    id; GetDlgItem<T>(id) finds it;
//  - the shared prologue, run by Create() before the page's own OnInitDialog(): the
//    program's look (plain for a page that asks for it), the Help menu on the Help button
//    ("Help" 32773, "About" 32772), the pictures and tooltips of the shared buttons (Help,
//    Close 2, Next 1016, Back, the caption buttons 1018/1021), the window text
//    "Velmora Tessarine", and the shared handlers: minimise, caption close and Close (2)
//    call OnClickedClose(), the Back button calls OnClickedBack(), the Help menu calls
//    OnClickedHelp(command);
//  - Enter and Escape do nothing anywhere on the page; the page is dragged by its client
//    area (labels, group boxes, the banner and empty background);
//  - Next: OpenNextPage(m_pNextMember) deletes the page made before (and with it every page
//    after it), creates the next page with this page as parent, runs its Create(), shows
//    it and hides this page;
//  - the progress animation on ID_PROGRESS_TIMER (100 ms, range 0..1000) of the progress
//    bar 1011, and a worker thread that keeps the page alive until it ends;
//  - methods that a worker may call from its own thread: they run on the user-interface
//    thread and the worker waits for them (RunOnUiThread, ShowMessage,
//    Start/StopProgressAnimation).
//
// A page in a few lines:
//
//   class CMyPage : public CWizardPage {
//       Q_OBJECT
//   public:
//       explicit CMyPage(CWizardPage* pParent)
//           : CWizardPage(176, pParent, PageOptions().Back(IDC_BACK)) {}
//   protected:
//       BOOL OnInitDialog() override {            // runs after the shared prologue
//           ConnectClicked(IDC_NEXT, &CMyPage::OnClickedNext);
//           m_editName = GetDlgItem<QLineEdit>(1020);
//           return TRUE;
//       }
//   private:
//       void OnClickedNext() { ...; OpenNextPage(m_pNextDlg); }
//       CNextPage* m_pNextDlg = nullptr;      // owned through Qt parenthood
//   };
//
// A page whose worker uses its members must call WaitForWorker() first thing in its own
// destructor (the base destructor runs after the derived members are gone).

#include "app/prompts.h"
#include "platform/com/com_types.h"

#include <QDialog>
#include <QMetaObject>
#include <QPoint>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>
#include <optional>
#include <thread>
#include <type_traits>

class QAbstractButton;
class QMenu;
class QProgressBar;
class QPushButton;

// Command and control ids shared by the pages.
inline constexpr int ID_PROGRESS_TIMER = 1000;
inline constexpr int ID_HELP_ABOUT = 32772;
inline constexpr int ID_HELP_CONTENTS = 32773;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDC_HELP_BUTTON = 1008;
inline constexpr int IDC_PROGRESS = 1011;
inline constexpr int IDC_NEXT = 1016;
inline constexpr int IDC_MINIMIZE = 1018;
inline constexpr int IDC_CAPTION_CLOSE = 1021;
inline constexpr int IDC_BACK = 1030;

// The texts every page shares.
inline const QString kTextConfirmClose = QStringLiteral("Do you want to close the application?");
inline const QString kTextStopToContinue =
    QStringLiteral("Please stop the running process to continue the application.");
inline const QString kTextStopToClose =
    QStringLiteral("Please stop the running process to close the application.");

// How a page differs from the others; chain the setters:
//   PageOptions().Back(IDC_BACK).CloseBusyText(kTextStopToClose)
struct PageOptions {
    // The Help button's control id (the criteria-and-action page uses 1011); 0 for none.
    int nHelpControl = IDC_HELP_BUTTON;
    // The Back button's control id; 0 when the page has no Back.
    int nBackControl = 0;
    // Close refuses with this text while a worker runs; empty: Close never refuses.
    QString strCloseBusyText;
    // The program's styled look; the single-PST page keeps a plain light dialog look.
    bool bStyledLook = true;
    // A window with a caption bar (the About box) instead of a frameless page.
    bool bCaptionBar = false;

    PageOptions& Help(int nId) {
        nHelpControl = nId;
        return *this;
    }
    PageOptions& Back(int nId) {
        nBackControl = nId;
        return *this;
    }
    PageOptions& CloseBusyText(const QString& text) {
        strCloseBusyText = text;
        return *this;
    }
    PageOptions& PlainLook() {
        bStyledLook = false;
        return *this;
    }
    PageOptions& CaptionBar() {
        bCaptionBar = true;
        return *this;
    }
};

class CWizardPage : public QDialog {
    Q_OBJECT
public:
    // `pParent` is the previous page (null for the first page). The window is created by
    // Create(), not here, so that the virtual OnInitDialog of the page runs.
    CWizardPage(int nTemplateId, QWidget* pParent, PageOptions options = {});
    ~CWizardPage() override;

    // Builds the controls from the template, runs the shared prologue and then
    // OnInitDialog(); returns what OnInitDialog returned.
    BOOL Create();

    int GetTemplateId() const { return m_nTemplateId; }

    // The wizard page the user sees (a boxless, visible page), or null when none is shown.
    static CWizardPage* PageOnScreen();

    // The control with this id, or null when the page has none of that type.
    template <class W = QWidget> W* GetDlgItem(int nId) const {
        return findChild<W*>(QString::number(nId), Qt::FindDirectChildrenOnly);
    }

    // ---- Shared handlers (public so that tests and other pages can press them) -------------
    // Close: the busy refusal (when the page has one), the question, then the product page
    // and the program's exit.
    virtual void OnClickedClose();
    // Back: refuses while busy, else hides this page and shows the previous one.
    virtual void OnClickedBack();
    // Help menu: ID_HELP_ABOUT shows the About box, ID_HELP_CONTENTS the help file.
    virtual void OnClickedHelp(int nCommand);
    void OnClickedMinimize();
    void OnClickedCaptionClose() { OnClickedClose(); }
    // The timer handler; ID_PROGRESS_TIMER steps the progress animation.
    virtual void OnTimer(int nIDEvent);

    // ---- Safe from any thread --------------------------------------------------------------
    // Runs `work` on the user-interface thread and returns its result; from a worker the call
    // waits until it has run.
    template <class F> auto RunOnUiThread(F&& work) {
        using Result = std::invoke_result_t<F&>;
        if (QThread::currentThread() == thread()) {
            return work();
        }
        if constexpr (std::is_void_v<Result>) {
            QMetaObject::invokeMethod(this, std::forward<F>(work), Qt::BlockingQueuedConnection);
        } else {
            Result result{};
            QMetaObject::invokeMethod(this, std::forward<F>(work), Qt::BlockingQueuedConnection,
                                      &result);
            return result;
        }
    }
    // A message box owned by this page, caption "Velmora Tessarine".
    PromptAnswer ShowMessage(const QString& text, PromptIcon icon = PromptIcon::Information,
                             PromptButtons buttons = PromptButtons::Ok);
    // Progress animation: shows the bar 1011, sets 0..1000 and 0, starts the 100 ms timer;
    // Stop kills the timer and leaves the bar as it is.
    void StartProgressAnimation();
    void StopProgressAnimation();
    bool IsProgressAnimationRunning() const { return m_progressTimer.isActive(); }

    // ---- The page's worker -----------------------------------------------------------------
    // Starts `work` on a thread of its own. The page counts as having a live worker from here
    // until `work` has returned, also when the busy flag dropped earlier (after Stop).
    void StartWorker(std::function<void()> work);
    bool IsWorkerAlive() const { return m_bWorkerAlive.load(); }
    // True when this page or any page after it has a live worker.
    bool IsWorkerAliveInChain() const;
    // Waits, serving the user-interface events that the worker waits for, until the worker
    // has ended; then joins it. Returns at once when there is none.
    void WaitForWorker();
    // How many page workers of the program are alive; the program waits for 0 at its exit.
    static int AliveWorkerCount() { return s_nAliveWorkers.load(); }
    static void WaitForAllWorkers();

Q_SIGNALS:
    // Emitted on the user-interface thread once the page's worker has ended.
    void workerFinished();

protected:
    // The page's own initialisation; runs after the shared prologue. Return FALSE only to
    // report a failure (the page stays usable).
    virtual BOOL OnInitDialog() { return TRUE; }

    // Connects a button's click to a handler of the page.
    template <class Page> void ConnectClicked(int nId, void (Page::*handler)()) {
        connectButton(nId, [this, handler] { (static_cast<Page*>(this)->*handler)(); });
    }
    // Gives a button its picture (a resource id of page_art.h) and tooltip.
    void SetButtonArt(int nId, int nImageResource, const QString& strToolTip);

    // Next: replaces the page in `pMember` by a new page made by `create(this)` (this page is
    // its parent), runs its Create(), shows it and hides this page. The old page is deleted
    // first, and with it every page after it.
    template <class Page, class Factory> Page* OpenNextPage(Page*& pMember, Factory create) {
        delete pMember;
        pMember = nullptr;
        Page* pPage = create(this);
        pMember = pPage;
        pPage->Create();
        pPage->ShowInPlaceOf(*this);
        hide();
        return pPage;
    }
    // The same for a page class with a constructor taking the parent page.
    template <class Page> Page* OpenNextPage(Page*& pMember) {
        return OpenNextPage(pMember, [](CWizardPage* pParent) { return new Page(pParent); });
    }
    // The page that made this one, or null.
    CWizardPage* GetParentPage() const;
    // Shows this page where `other` stands, kept wholly on its screen.
    void ShowInPlaceOf(const QWidget& other);
    // Where the frame of the top-level `window` stands on the screen (see window_placement.h).
    static QPoint StandingPosition(const QWidget& window);
    // Ends this page (it stays, hidden) and shows the page that made it in its place.
    void ReturnToParentPage();
    // True when a worker of this page runs or the busy flag is set.
    bool IsBusyOrWorking() const;
    // Shows `text` and returns true when the page must refuse because work is running.
    bool RefuseWhileBusy(const QString& text);

    // A window shown for the first time without a position is placed first (see above).
    void setVisible(bool visible) override;
    // A page is a window of its own on the taskbar, not a transient of the page before it.
    void showEvent(QShowEvent* event) override;
    // A close request from the window system is the Close button (the About box closes).
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void connectButton(int nId, std::function<void()> handler);
    void applyPrologue();
    void applyTheme();
    void setUpHelpMenu();
    void setUpSharedButtons();
    void finishWorker(int nGeneration);
    void placeFirstTime();
    void endDrag();
    void checkRecordedPlace();

    int m_nTemplateId;
    PageOptions m_options;
    QMenu* m_menuHelp = nullptr;
    QTimer m_progressTimer;
    // A while after the window system reports a move, the recorded place is checked against
    // where the page stands.
    QTimer m_placeCheck;
    // While the left button, pressed on the client area, is held: where it was pressed
    // (global), where the page was gripped (from its top-left corner), and whether the
    // pointer has gone the drag distance, after which the page follows it.
    std::optional<QPoint> m_pressPos;
    std::optional<QPoint> m_dragGrip;
    bool m_bDragging = false;
    std::thread m_worker;
    std::atomic<bool> m_bWorkerAlive{false};
    int m_nWorkerGeneration = 0; // user-interface thread only
    static std::atomic<int> s_nAliveWorkers;
};
