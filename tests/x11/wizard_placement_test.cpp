// The wizard on a real X server with a window manager (scripts/test starts Xvfb and openbox
// for these tests and names the display in VT_X11_TEST_DISPLAY; elsewhere they skip): where
// pages and boxes appear, and what a press on a page's background does. Every position is read
// back from the X server, not from Qt, so a window is checked where the user sees it.

#include "app/pages/velmora_single_pst_file_dlg.h"
#include "app/qt_prompts.h"
#include "tests/e2e/e2e_wizard_fixture.h"
#include "tests/x11/x_desktop.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <optional>

// Readable positions in failure messages.
inline void PrintTo(const QPoint& point, std::ostream* out) {
    *out << "(" << point.x() << "," << point.y() << ")";
}
inline void PrintTo(const QRect& rect, std::ostream* out) {
    *out << rect.width() << "x" << rect.height() << " at (" << rect.x() << "," << rect.y() << ")";
}

namespace e2e {
namespace {

using x_desktop::Numbers;
using x_desktop::RunTool;
using x_desktop::ServerGeometry;

const QString kCompleted = QStringLiteral("Tessarine process completed successfully.");
const QString kInvalidPath = QStringLiteral("Please enter valid PST file to continue the process.");

// Pointer input through the X server (XTest), as a user's mouse makes it.
void Pointer(const QStringList& arguments) {
    ASSERT_TRUE(RunTool(QStringLiteral("xdotool"), arguments))
        << "xdotool " << arguments.join(u' ').toStdString();
}

// Waits until `window` is on screen; then until the X server shows it with its top-left corner
// at `expected`. Returns where it stands at the end, and checks that Qt knows the same place
// (boxes and menus are placed from what Qt knows).
QRect ExpectStandsAt(const QWidget* window, const QPoint& expected, const char* what) {
    EXPECT_TRUE(WaitUntil([window] {
        return window->isVisible() && window->windowHandle() != nullptr &&
               window->windowHandle()->isExposed();
    })) << what
        << " is not on screen";
    std::optional<QRect> shown;
    WaitUntil(
        [&] {
            shown = ServerGeometry(window);
            return shown && shown->topLeft() == expected;
        },
        5000);
    if (!shown) {
        ADD_FAILURE() << what << ": no geometry from the X server";
        return {};
    }
    EXPECT_EQ(shown->topLeft(), expected) << what;
    // The window system's word may still be on its way; a wrong one must not stay.
    WaitUntil([window, &shown] { return window->geometry() == *shown; }, 2000);
    EXPECT_EQ(window->geometry(), *shown) << what << ": Qt places boxes and menus from this";
    return *shown;
}

// The real message boxes of the program; nothing is opened on the desktop.
class DesktopBoxes final : public PromptsWithoutDialogs {
public:
    PromptAnswer MessageBox(QWidget* owner, const QString& text, const QString& caption,
                            PromptIcon icon, PromptButtons buttons) override {
        return m_real.MessageBox(owner, text, caption, icon, buttons);
    }
    PromptAnswer MessageBoxWithDontShowAgain(QWidget* owner, const QString& text,
                                             const QString& caption, PromptIcon icon,
                                             bool& dontShowAgain) override {
        return m_real.MessageBoxWithDontShowAgain(owner, text, caption, icon, dontShowAgain);
    }
    void OpenUrl(const QUrl&, OpenFailed) override {}
    void ShowItemInFileManager(const QString&, OpenFailed) override {}

private:
    QtPrompts m_real;
};

// A box as the user saw it: its text, where the X server showed it and its owner page.
struct SeenBox {
    QString text;
    QRect box;
    QRect owner;
};

// Answers each message box once the X server shows it: notes it, then presses its default
// button (OK, or Yes).
class BoxAnswerer {
public:
    BoxAnswerer() {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { answerShownBox(); });
        m_timer.start();
    }
    const QList<SeenBox>& Seen() const { return m_seen; }

private:
    void answerShownBox() {
        QPointer<QMessageBox> box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || box->windowHandle() == nullptr || !box->windowHandle()->isExposed() ||
            box->parentWidget() == nullptr) {
            return;
        }
        m_timer.stop(); // the tools below serve events; this box is answered once
        const std::optional<QRect> shown = ServerGeometry(box);
        const std::optional<QRect> owner = ServerGeometry(box->parentWidget()->window());
        if (box != nullptr) {
            m_seen.append({box->text(), shown.value_or(QRect()), owner.value_or(QRect())});
            QAbstractButton* answer = box->defaultButton();
            (answer != nullptr ? answer : box->buttons().value(0))->click();
        }
        m_timer.start();
    }

    QTimer m_timer;
    QList<SeenBox> m_seen;
};

// Boxes are centred over their owner page (to the pixel an odd size difference leaves).
void ExpectCentredOverOwner(const SeenBox& seen) {
    const QPoint offset = seen.box.center() - seen.owner.center();
    EXPECT_LE(offset.manhattanLength(), 1)
        << "\"" << seen.text.toStdString() << "\" at (" << seen.box.x() << "," << seen.box.y()
        << "), its page at (" << seen.owner.x() << "," << seen.owner.y() << ")";
}

class WizardOnDesktop : public WizardTest {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != u"xcb") {
            GTEST_SKIP() << "needs the X server with a window manager that scripts/test starts";
        }
        WizardTest::SetUp();
        m_scripted = theApp.ReplacePrompts(std::make_unique<DesktopBoxes>());
        // The first page opens on the screen that holds the pointer.
        m_screen = QGuiApplication::primaryScreen()->availableGeometry();
        Pointer(QStringList{QStringLiteral("mousemove")} + Numbers(m_screen.center()));
    }
    void TearDown() override {
        if (m_scripted) {
            theApp.ReplacePrompts(std::move(m_scripted));
        }
        WizardTest::TearDown();
    }

    // Opens the first page and checks that it stands in the middle of the screen.
    QRect OpenFirstPageCentred() {
        OpenFirstPage();
        const QPoint centred(m_screen.x() + (m_screen.width() - m_first->width()) / 2,
                             m_screen.y() + (m_screen.height() - m_first->height()) / 2);
        return ExpectStandsAt(m_first.get(), centred, "the first page");
    }

    // A sample store of `nItems` items made from `nSeed`, and an empty output folder.
    QString SampleSource(int nSeed, int nItems) {
        SampleStoreOptions options;
        options.seed = nSeed;
        options.items = nItems;
        return WriteSample(QStringLiteral("mail.pst"), options);
    }
    QString OutputFolder() {
        const QString folder = PathIn(QStringLiteral("out"));
        EXPECT_TRUE(QDir().mkpath(folder));
        return folder;
    }

    QRect m_screen;
    std::unique_ptr<Prompts> m_scripted;
};

TEST_F(WizardOnDesktop, PagesKeepTheirPlaceAndBoxesOpenOverTheirPage) {
    const QString source = SampleSource(5, 120);
    const QString outFolder = OutputFolder();
    BoxAnswerer boxes;

    const QPoint home = OpenFirstPageCentred().topLeft();
    Click(m_first->m_btnNext); // no path: a box over the first page
    ASSERT_TRUE(WaitUntil([&boxes] { return boxes.Seen().size() == 1; }));
    EXPECT_EQ(boxes.Seen()[0].text, kInvalidPath);
    ExpectCentredOverOwner(boxes.Seen()[0]);

    // Next and Back keep the place: the single-PST page, back, and a new single-PST page.
    auto* firstSingle = qobject_cast<CVelmoraSinglePSTFileDlg*>(ChooseSingleFile(source));
    ASSERT_NE(firstSingle, nullptr);
    ExpectStandsAt(firstSingle, home, "the single-PST page");
    Click(firstSingle->m_btnBack);
    ExpectStandsAt(m_first.get(), home, "the first page after Back");
    auto* single = qobject_cast<CVelmoraSinglePSTFileDlg*>(ChooseSingleFile(source));
    ASSERT_NE(single, nullptr);
    ExpectStandsAt(single, home, "the new single-PST page");

    Click(single->m_btnNext);
    CVelmoraSearchOptionDlg2* search = single->m_pSearchOptionDlg;
    ASSERT_NE(search, nullptr);
    ExpectStandsAt(search, home, "the search-options page");
    Click(search->m_btnNext);
    CVelmoraChooseActionDlg3* action = search->m_pChooseActionDlg;
    ASSERT_NE(action, nullptr);
    ExpectStandsAt(action, home, "the criteria-and-action page");
    action->m_edtOutputFolder->setText(outFolder);
    Click(action->m_btnNext);
    ASSERT_NE(action->m_pDuplicateInfoDlg, nullptr);
    ExpectStandsAt(action->m_pDuplicateInfoDlg, home, "the run page");
    Click(action->m_pDuplicateInfoDlg->m_btnBack);
    ExpectStandsAt(action, home, "the criteria-and-action page after Back");
    Click(action->m_btnNext);
    CVelmoraDuplicateInformationDlg4* run = action->m_pDuplicateInfoDlg;
    ASSERT_NE(run, nullptr);
    ExpectStandsAt(run, home, "the new run page");

    // The run's completion box opens over the run page.
    RunAndWait(run);
    ASSERT_TRUE(WaitUntil([&boxes] { return boxes.Seen().size() == 2; }));
    EXPECT_EQ(boxes.Seen()[1].text, kCompleted);
    ExpectCentredOverOwner(boxes.Seen()[1]);
}

TEST_F(WizardOnDesktop, AClickOnTheBackgroundMovesNothingAndADragMovesThePage) {
    BoxAnswerer boxes;
    const QPoint home = OpenFirstPageCentred().topLeft();
    const QPoint background = home + QPoint(m_first->width() / 2, m_first->height() - 60);

    // An instant press and release, then the pointer goes away: a page left stuck to the
    // pointer would follow it now.
    Pointer(QStringList{QStringLiteral("mousemove")} + Numbers(background));
    Pointer({QStringLiteral("click"), QStringLiteral("1")});
    Pointer(QStringList{QStringLiteral("mousemove")} + Numbers(background + QPoint(150, 90)));
    EXPECT_FALSE(WaitUntil(
        [this, home] {
            const std::optional<QRect> shown = ServerGeometry(m_first.get());
            return shown && shown->topLeft() != home;
        },
        1500))
        << "the page moved after a click";

    // A drag in steps with the button held moves the page with the pointer (the window
    // manager takes over once the pointer has moved the drag distance).
    Pointer(QStringList{QStringLiteral("mousemove")} + Numbers(background));
    Pointer({QStringLiteral("mousedown"), QStringLiteral("1")});
    const QPoint step(10, -5);
    const int nSteps = 8;
    for (int i = 0; i < nSteps; ++i) {
        Pointer(QStringList{QStringLiteral("mousemove_relative"), QStringLiteral("--")} +
                Numbers(step));
    }
    Pointer({QStringLiteral("mouseup"), QStringLiteral("1")});
    const QPoint pointerMotion = step * nSteps;
    QPoint moved;
    EXPECT_TRUE(WaitUntil(
        [&] {
            const std::optional<QRect> shown = ServerGeometry(m_first.get());
            moved = shown.value_or(QRect()).topLeft();
            return (moved - home - pointerMotion).manhattanLength() <=
                   QApplication::startDragDistance() + 5;
        },
        5000))
        << "the page stands at (" << moved.x() << "," << moved.y() << ") after a drag by ("
        << pointerMotion.x() << "," << pointerMotion.y() << ") from (" << home.x() << ","
        << home.y() << ")";
    ExpectStandsAt(m_first.get(), moved, "the dragged page");

    // A box opens over the page where it now stands.
    Click(m_first->m_btnNext);
    ASSERT_TRUE(WaitUntil([&boxes] { return boxes.Seen().size() == 1; }));
    EXPECT_EQ(boxes.Seen()[0].owner.topLeft(), moved);
    ExpectCentredOverOwner(boxes.Seen()[0]);
}

// Drags a page by its background with the pointer, as a user's mouse does: a press at
// `from`, `nSteps` moves that add up to `motion`, one after the other as the X server
// delivers them, and a release. With one step the whole drag reaches the server at once.
void DragWithPointer(const QPoint& from, const QPoint& motion, int nSteps) {
    Pointer(QStringList{QStringLiteral("mousemove")} + Numbers(from));
    QStringList drag{QStringLiteral("mousedown"), QStringLiteral("1")};
    for (int i = 1; i <= nSteps; ++i) {
        const QPoint done = motion * i / nSteps;
        drag << QStringLiteral("mousemove") << Numbers(from + done);
        if (nSteps > 1) {
            drag << QStringLiteral("sleep") << QStringLiteral("0.03");
        }
    }
    drag << QStringLiteral("mouseup") << QStringLiteral("1");
    Pointer(drag);
}

// Clicks a button with the pointer, where the X server shows it.
void ClickWithPointer(QAbstractButton* button) {
    const std::optional<QRect> window = ServerGeometry(button->window());
    ASSERT_TRUE(window.has_value());
    const QPoint centre =
        window->topLeft() + button->mapTo(button->window(), button->rect().center());

    Pointer(QStringList{QStringLiteral("mousemove")} + Numbers(centre) +
            QStringList{QStringLiteral("click"), QStringLiteral("1")});
}

// Clicks Next with the pointer and waits until the page that `member` pointed to is gone and
// a new one stands in its place (it may take the old one's address).
bool ClickNextForANewPage(QAbstractButton* next, CWizardPage* const& member) {
    const QPointer<CWizardPage> old(member);
    ClickWithPointer(next);
    return WaitUntil([&member, &old] { return old.isNull() && member != nullptr; });
}

// Waits until the X server shows `window` at rest (the same place twice in a row, a while
// apart) and returns that place.
QPoint RestingPlace(const QWidget* window) {
    QPoint last(-100000, -100000);
    QPoint place;
    WaitUntil(
        [&] {
            QTest::qWait(150);
            place = ServerGeometry(window).value_or(QRect()).topLeft();
            const bool bResting = place == last;
            last = place;
            return bResting;
        },
        5000);
    return place;
}

// Drags, and checks that the page went with the pointer: it stands where it stood before,
// moved by the pointer's motion, to the pixel; and that it stays there when the pointer goes
// on without the button.
QPoint ExpectDraggedWithThePointer(const QWidget* page, const QPoint& grip, const QPoint& motion,
                                   int nSteps) {
    const QPoint before = ServerGeometry(page).value_or(QRect()).topLeft();
    DragWithPointer(before + grip, motion, nSteps);
    const QPoint dropped = RestingPlace(page);
    EXPECT_EQ(dropped, before + motion)
        << nSteps << " step(s) from " << before.x() << "," << before.y();
    Pointer(QStringList{QStringLiteral("mousemove_relative"), QStringLiteral("--")} +
            Numbers(QPoint(-120, 70)));
    EXPECT_EQ(RestingPlace(page), dropped) << "the page stayed stuck to the pointer";
    return dropped;
}

TEST_F(WizardOnDesktop, EveryPageStandsWhereThePageWasDropped) {
    const QString source = SampleSource(7, 40);
    const QString outFolder = OutputFolder();
    BoxAnswerer boxes;

    OpenFirstPageCentred();
    // Grip the page by its empty background, below the header picture.
    const QPoint grip(m_first->width() / 2, m_first->height() - 50);
    QPoint dropped = ExpectDraggedWithThePointer(m_first.get(), grip, QPoint(-160, -90), 6);
    m_first->m_editPstPath->setText(source);

    // One drag on each page, slow or fast, then the page after it and back again.
    const QList<std::pair<QPoint, int>> drags{{QPoint(130, 70), 1},
                                              {QPoint(-45, 120), 8},
                                              {QPoint(210, -150), 1},
                                              {QPoint(-90, -30), 3},
                                              {QPoint(60, 40), 1}};
    auto* single = qobject_cast<CVelmoraSinglePSTFileDlg*>(ChooseSingleFile(source));
    ASSERT_NE(single, nullptr);
    ExpectStandsAt(single, dropped, "the single-PST page");
    dropped = ExpectDraggedWithThePointer(single, grip, drags[0].first, drags[0].second);
    ClickWithPointer(single->m_btnBack);
    ExpectStandsAt(m_first.get(), dropped, "the first page after Back");
    ASSERT_TRUE(ClickNextForANewPage(m_first->m_btnNext, m_first->m_pSinglePstDlg));
    WaitForWorkerOf(m_first->m_pSinglePstDlg);
    single = qobject_cast<CVelmoraSinglePSTFileDlg*>(m_first->m_pSinglePstDlg);
    ASSERT_NE(single, nullptr);
    ExpectStandsAt(single, dropped, "the new single-PST page");

    ClickWithPointer(single->m_btnNext);
    CVelmoraSearchOptionDlg2* search = single->m_pSearchOptionDlg;
    ASSERT_NE(search, nullptr);
    ExpectStandsAt(search, dropped, "the search-options page");
    dropped = ExpectDraggedWithThePointer(search, grip, drags[1].first, drags[1].second);
    ClickWithPointer(search->m_btnBack);
    ExpectStandsAt(single, dropped, "the single-PST page after Back");
    dropped = ExpectDraggedWithThePointer(single, grip, drags[2].first, drags[2].second);
    ClickWithPointer(single->m_btnNext);
    search = single->m_pSearchOptionDlg;
    ExpectStandsAt(search, dropped, "the new search-options page");

    ClickWithPointer(search->m_btnNext);
    CVelmoraChooseActionDlg3* action = search->m_pChooseActionDlg;
    ASSERT_NE(action, nullptr);
    ExpectStandsAt(action, dropped, "the criteria-and-action page");
    dropped = ExpectDraggedWithThePointer(action, grip, drags[3].first, drags[3].second);
    action->m_edtOutputFolder->setText(outFolder);
    ClickWithPointer(action->m_btnNext);
    CVelmoraDuplicateInformationDlg4* run = action->m_pDuplicateInfoDlg;
    ASSERT_NE(run, nullptr);
    ExpectStandsAt(run, dropped, "the run page");
    dropped = ExpectDraggedWithThePointer(run, grip, drags[4].first, drags[4].second);
    ClickWithPointer(run->m_btnBack);
    ExpectStandsAt(action, dropped, "the criteria-and-action page after Back");
    ClickWithPointer(action->m_btnBack);
    ExpectStandsAt(search, dropped, "the search-options page after Back");
    ClickWithPointer(search->m_btnBack);
    ExpectStandsAt(single, dropped, "the single-PST page after the last Back");
    ClickWithPointer(single->m_btnBack);
    ExpectStandsAt(m_first.get(), dropped, "the first page after the last Back");
    EXPECT_TRUE(boxes.Seen().isEmpty());
}

// A page shown again by Back is told by the window system where it stands, sometimes wrongly
// (the corner of the screen) just after it is mapped; the next page must still open where the
// page stands.
TEST_F(WizardOnDesktop, RoundsOfDragBackAndNextKeepThePlace) {
    const QString source = SampleSource(9, 20);
    BoxAnswerer boxes;
    OpenFirstPageCentred();
    CWizardPage* single = ChooseSingleFile(source);
    ASSERT_NE(single, nullptr);
    const QPoint grip(single->width() / 2, single->height() - 50);
    const QList<std::pair<QPoint, int>> drags{
        {QPoint(-140, -80), 1}, {QPoint(130, 70), 4}, {QPoint(90, 60), 1}, {QPoint(-60, 30), 2}};
    for (const auto& [motion, nSteps] : drags) {
        const QPoint dropped = ExpectDraggedWithThePointer(single, grip, motion, nSteps);
        ClickWithPointer(single->GetDlgItem<QPushButton>(1042));
        ExpectStandsAt(m_first.get(), dropped, "the first page after Back");
        ASSERT_TRUE(ClickNextForANewPage(m_first->m_btnNext, m_first->m_pSinglePstDlg));
        single = m_first->m_pSinglePstDlg;
        WaitForWorkerOf(single);
        ExpectStandsAt(single, dropped, "the new single-PST page");
    }
    EXPECT_TRUE(boxes.Seen().isEmpty());
}

} // namespace
} // namespace e2e
