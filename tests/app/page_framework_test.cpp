// The shared page behaviour, shown on the select-file page and the pages after it.

#include "app/pages/placeholder_page.h"
#include "app/pages/velmora_select_file_dlg1.h"
#include "tests/common/app_test_environment.h"
#include "tests/common/qstring_printer.h"
#include "tests/common/wait_until.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

class PageFramework : public ::testing::Test {
protected:
    // Builds the page before showing it, so every test starts with the page already on screen and
    // its controls reachable through the page's members.
    void SetUp() override {
        page = std::make_unique<CVelmoraSelectFileDlg1>();
        page->Create();
        page->show();
    }

    // Declared before page, so it is constructed first and destroyed last: the page is always
    // created and torn down while the environment exists.
    AppTestEnvironment env;
    std::unique_ptr<CVelmoraSelectFileDlg1> page;
};

void PressKey(QWidget* target, int key) {
    // The loop in the Enter and Escape test holds the keys as plain ints, so they are cast back to
    // Qt::Key for QTest.
    QTest::keyClick(target, static_cast<Qt::Key>(key));
}

} // namespace

// These are the defaults on opening: single-file mode with its path and Browse enabled, and no
// prompt shown.
TEST_F(PageFramework, FirstPageOpensFramelessWithSingleFileModeAndCreatesTheLog) {
    EXPECT_TRUE(page->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(page->windowTitle(), "Velmora Tessarine");
    EXPECT_TRUE(page->m_radioSinglePst->isChecked());
    EXPECT_FALSE(page->m_radioMultiplePst->isChecked());
    EXPECT_TRUE(page->m_editPstPath->isEnabled());
    EXPECT_TRUE(page->m_btnBrowse->isEnabled());
    EXPECT_EQ(page->GetDlgItem<QPushButton>(IDC_NEXT)->toolTip(),
              "Click next to continue the application");
    EXPECT_EQ(page->GetDlgItem<QPushButton>(IDC_HELP_BUTTON)->toolTip(),
              "Help for Velmora Tessarine");
    // Opening the page leaves exactly one file matching log_*.txt in the program folder, not zero
    // and not two.
    EXPECT_EQ(QDir(env.ProgramFolder()).entryList({"log_*.txt"}).size(), 1);
    EXPECT_TRUE(env.prompts->Texts().isEmpty());
}

TEST_F(PageFramework, RadiosKeepExactlyOneTickedAndThePathSurvives) {
    page->m_editPstPath->setText("/some/file.pst");
    // Switching to list mode disables the path edit and Browse; switching back enables them again
    // and keeps the typed path.
    page->m_radioMultiplePst->click();
    EXPECT_TRUE(page->m_radioMultiplePst->isChecked());
    EXPECT_FALSE(page->m_radioSinglePst->isChecked());
    EXPECT_FALSE(page->m_editPstPath->isEnabled());
    EXPECT_FALSE(page->m_btnBrowse->isEnabled());

    page->m_radioSinglePst->click();
    EXPECT_TRUE(page->m_radioSinglePst->isChecked());
    EXPECT_FALSE(page->m_radioMultiplePst->isChecked());
    EXPECT_TRUE(page->m_editPstPath->isEnabled());
    EXPECT_EQ(page->m_editPstPath->text(), "/some/file.pst");
}

TEST_F(PageFramework, EnterAndEscapeDoNothing) {
    // An existing folder passes Next's check, so any key that did press Next would leave
    // m_pSinglePstDlg set and fail the check below.
    page->m_editPstPath->setText(env.ProgramFolder());
    // Also a default button that a page might add by hand is not pressed.
    auto* defaultButton = new QPushButton("default", page.get());
    defaultButton->setAutoDefault(true);
    defaultButton->setDefault(true);
    defaultButton->show();
    bool pressed = false;
    QObject::connect(defaultButton, &QPushButton::clicked, [&] { pressed = true; });
    // Each of the four widgets gets focus in turn and receives all three keys, twelve presses in
    // all.
    for (QWidget* target :
         {static_cast<QWidget*>(page.get()), static_cast<QWidget*>(page->m_editPstPath),
          static_cast<QWidget*>(page->m_btnNext), static_cast<QWidget*>(page->m_btnClose)}) {
        target->setFocus();
        for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            PressKey(target, key);
        }
    }
    EXPECT_TRUE(page->isVisible());
    EXPECT_FALSE(pressed);
    EXPECT_EQ(page->m_pSinglePstDlg, nullptr);
    EXPECT_TRUE(env.prompts->Texts().isEmpty());
    EXPECT_EQ(env.quitRequests, 0);
}

TEST_F(PageFramework, CloseAsksAndOnYesOpensTheProductPageAndEndsTheProgram) {
    // The answer is queued before the click because the question is answered from this queue while
    // the click is still running.
    env.prompts->QueueAnswer(PromptAnswer::No);
    page->m_btnClose->click();
    EXPECT_EQ(env.quitRequests, 0);
    EXPECT_TRUE(env.prompts->OpenedUrls().isEmpty());

    env.prompts->QueueAnswer(PromptAnswer::Yes);
    // The caption's close button asks the same question as the Close button, and Yes requests one
    // quit and opens the product page once.
    page->GetDlgItem<QPushButton>(IDC_CAPTION_CLOSE)->click();
    EXPECT_EQ(env.quitRequests, 1);
    ASSERT_EQ(env.prompts->OpenedUrls().size(), 1);
    EXPECT_EQ(env.prompts->OpenedUrls().first(), theApp.GetProductPageUrl());

    const QList<PromptRecord> records = env.prompts->Records();
    // There is one record for each close attempt, so two questions in all, and both have the same
    // text, caption, icon, buttons and owner.
    ASSERT_EQ(records.size(), 2);
    for (const PromptRecord& record : records) {
        EXPECT_EQ(record.text, "Do you want to close the application?");
        EXPECT_EQ(record.caption, "Velmora Tessarine");
        EXPECT_EQ(record.icon, PromptIcon::Question);
        EXPECT_EQ(record.buttons, PromptButtons::YesNo);
        EXPECT_EQ(record.owner, page.get());
    }
}

TEST_F(PageFramework, NextRefusesAPathWhereNothingExists) {
    // Both an empty path and a missing file are refused, and theApp's path and mode stay
    // untouched, so the mode is still 0.
    for (const QString& path : QStringList{QString(), env.ProgramFolder() + "/missing.pst"}) {
        page->m_editPstPath->setText(path);
        page->m_btnNext->click();
        EXPECT_EQ(page->m_pSinglePstDlg, nullptr);
        EXPECT_TRUE(theApp.m_strSinglePstPath.isEmpty());
        EXPECT_EQ(theApp.m_nSourceMode, 0);
    }
    // Each refused Next shows the same message, so two refusals give two identical texts.
    EXPECT_EQ(env.prompts->Texts(),
              QStringList(2, "Please enter valid PST file to continue the process."));
}

TEST_F(PageFramework, NextStoresTheChoiceAndEachSingleFileNextIsLogged) {
    // Mode 1 is single-file mode, as the later check of m_nSourceMode shows.
    const QString folder = env.ProgramFolder(); // an existing folder passes the test
    page->m_editPstPath->setText(folder);
    page->m_btnNext->click();
    // A QPointer becomes null when its page is deleted, which lets the check further down see
    // whether the next page was deleted.
    QPointer<CWizardPage> first = page->m_pSinglePstDlg;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->parentWidget(), page.get());
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(page->isVisible());
    EXPECT_EQ(theApp.m_strSinglePstPath, folder);
    EXPECT_EQ(theApp.m_nSourceMode, 1);
    // Waits until theApp is no longer busy and no worker is alive in the chain; Back is refused
    // while the app is busy.
    ASSERT_TRUE(WaitUntil([&] { return theApp.IsBusy() == 0 && !page->IsWorkerAliveInChain(); }));

    first->hide(); // as Back does
    page->show();
    page->m_btnNext->click();
    // A second Next after going back deletes the earlier next page and opens a new one.
    EXPECT_TRUE(first.isNull()); // the earlier next page is gone
    ASSERT_NE(page->m_pSinglePstDlg, nullptr);
    EXPECT_TRUE(page->m_pSinglePstDlg->isVisible());
    ASSERT_TRUE(WaitUntil([&] { return theApp.IsBusy() == 0 && !page->IsWorkerAliveInChain(); }));

    // Each single-file Next writes one line ending in "\r\n", so two Nexts give a count of 2.
    EXPECT_EQ(env.LogText().count(folder + " pst file is selected.\r\n"), 2);
}

TEST_F(PageFramework, ListModeLeavesTheSingleFilePageAlone) {
    page->m_editPstPath->setText(env.ProgramFolder());
    page->m_btnNext->click();
    QPointer<CWizardPage> single = page->m_pSinglePstDlg;
    ASSERT_TRUE(WaitUntil([&] { return theApp.IsBusy() == 0 && !page->IsWorkerAliveInChain(); }));
    single->hide();
    page->show();

    page->m_radioMultiplePst->click();
    page->m_btnNext->click();
    // Mode 2 is list mode. It opens m_pListDlg and keeps the single-file page that was opened
    // earlier.
    EXPECT_EQ(theApp.m_nSourceMode, 2);
    ASSERT_NE(page->m_pListDlg, nullptr);
    EXPECT_TRUE(page->m_pListDlg->isVisible());
    EXPECT_FALSE(single.isNull());
    // The single line here comes from the earlier single-file Next.
    EXPECT_EQ(env.LogText().count(" pst file is selected."), 1); // list mode writes no line
}

namespace {

// A bare page of the chain: the frame, Back and a Next that opens another such page.
class ChainPage : public CWizardPage {
public:
    explicit ChainPage(CWizardPage* pParent)
        : CWizardPage(CPlaceholderPage::kTemplateId, pParent, PageOptions().Back(IDC_BACK)) {}
    // Gives OpenNextPage the m_pNextPage slot. The chain test shows that a second call deletes the
    // page opened earlier and returns a new one.
    ChainPage* Next() { return OpenNextPage(m_pNextPage); }
    ChainPage* m_pNextPage = nullptr;
};

} // namespace

TEST_F(PageFramework, NextBackNextReplacesTheNextPageAndEveryPageAfterIt) {
    // A page on the stack with no parent. Pages opened from it are its children, so they are
    // deleted with it when the test ends.
    ChainPage first(nullptr);
    first.Create();
    first.show();
    ChainPage* second = first.Next();
    QPointer<ChainPage> third = second->Next();
    EXPECT_EQ(second->parentWidget(), &first);
    ASSERT_NE(second->windowHandle(), nullptr);
    // Although it has a parent widget, the second page has its own window with no transient
    // parent.
    EXPECT_EQ(second->windowHandle()->transientParent(), nullptr); // its own taskbar entry
    EXPECT_TRUE(third->isVisible());
    EXPECT_FALSE(second->isVisible());
    EXPECT_FALSE(first.isVisible());

    third->GetDlgItem<QPushButton>(IDC_BACK)->click();
    EXPECT_FALSE(third->isVisible());
    EXPECT_TRUE(second->isVisible());
    // Back only hides the current page and shows the page before it.
    EXPECT_FALSE(third.isNull()); // Back deletes nothing
    second->GetDlgItem<QPushButton>(IDC_BACK)->click();
    EXPECT_TRUE(first.isVisible());

    QPointer<ChainPage> oldSecond = second;
    ChainPage* newSecond = first.Next();
    EXPECT_TRUE(oldSecond.isNull());
    // third was a child of the old second page, so Qt deleted it together with that page.
    EXPECT_TRUE(third.isNull()); // went with the page that owned it
    EXPECT_TRUE(newSecond->isVisible());
    // A replacement page starts with an empty next slot of its own.
    EXPECT_EQ(newSecond->m_pNextPage, nullptr);
}

TEST_F(PageFramework, BackRefusesWhileBusy) {
    ChainPage first(nullptr);
    first.Create();
    ChainPage* next = first.Next();
    // Setting busy after the next page is opened makes the next click test Back alone.
    theApp.SetBusy(1);
    next->GetDlgItem<QPushButton>(IDC_BACK)->click();
    EXPECT_TRUE(next->isVisible());
    EXPECT_FALSE(first.isVisible());
    EXPECT_EQ(env.prompts->Texts(),
              QStringList{"Please stop the running process to continue the application."});
    // theApp is shared by every test, so the busy flag is cleared before the next test runs.
    theApp.SetBusy(0);
}

TEST_F(PageFramework, BrowseWarnsFirstAndFillsThePathOnlyOnOk) {
    page->m_editPstPath->setText("kept");
    // No file name is queued, so the dialog returns as cancelled and the path keeps its text.
    page->m_btnBrowse->click(); // cancelled
    EXPECT_EQ(page->m_editPstPath->text(), "kept");

    env.prompts->QueueOpenFileName("/data/archive.pst");
    page->m_btnBrowse->click();
    EXPECT_EQ(page->m_editPstPath->text(), "/data/archive.pst");

    EXPECT_EQ(env.prompts->Texts(),
              QStringList(2, "Please make sure that pst file is not password protected and "
                             "corrupted."));
    const QList<PromptRecord> records = env.prompts->Records();
    // Four records: the warning comes first and then the open-file dialog, once for each click, so
    // records[1] is the first dialog.
    ASSERT_EQ(records.size(), 4);
    EXPECT_EQ(records[1].kind, PromptRecord::Kind::OpenFileName);
    EXPECT_EQ(records[1].owner, page.get());
}

TEST_F(PageFramework, HelpMenuOpensHelpFileOrSaysItIsMissing) {
    auto* help = page->GetDlgItem<QPushButton>(IDC_HELP_BUTTON);
    ASSERT_NE(help->menu(), nullptr);
    QList<QAction*> actions = help->menu()->actions();
    // Each action carries its command id in data(), which is checked next to its text.
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), "Help");
    EXPECT_EQ(actions[0]->data().toInt(), ID_HELP_CONTENTS);
    EXPECT_EQ(actions[1]->text(), "About");
    EXPECT_EQ(actions[1]->data().toInt(), ID_HELP_ABOUT);

    // There is no CHM file in the program folder yet, so Help shows the not-found message with no
    // owner page.
    actions[0]->trigger();
    ASSERT_EQ(env.prompts->Records().size(), 1);
    EXPECT_EQ(env.prompts->Records()[0].text,
              "Velmora Tessarine help file not found, please re-install the software.");
    EXPECT_EQ(env.prompts->Records()[0].owner, nullptr);

    const QString helpPath = env.ProgramFolder() + "/Velmora Tessarine.chm";
    QFile helpFile(helpPath);
    // Creating an empty file with that name is enough for Help to open it as a local-file URL,
    // with no new message.
    ASSERT_TRUE(helpFile.open(QIODevice::WriteOnly));
    helpFile.close();
    actions[0]->trigger();
    EXPECT_EQ(env.prompts->OpenedUrls(), QList<QUrl>{QUrl::fromLocalFile(helpPath)});
    EXPECT_EQ(env.prompts->Records().size(), 1);

    // A file that is there but that nothing can open: the desktop has no program for it, or
    // has not even its opener. The user is told what is missing.
    const QString cannotOpen = "Velmora Tessarine help file cannot be opened: ";
    // FailStartedOpens makes opens that were already started fail for the given reason. The
    // expected list keeps the not-found text at index 0 and adds one message for each failure
    // reason.
    env.prompts->FailStartedOpens(OpenFailure::NoProgram);
    actions[0]->trigger();
    env.prompts->FailStartedOpens(OpenFailure::NoDesktopOpener);
    EXPECT_EQ(env.prompts->Texts(),
              (QStringList{env.prompts->Texts().value(0),
                           cannotOpen + "no program to open CHM help files is installed. Please "
                                        "install one, such as xchm.",
                           cannotOpen + "the desktop's opener xdg-open is not installed. Please "
                                        "install the package xdg-utils, which provides it."}));
    // Failure messages, like the not-found one, have no owner page.
    EXPECT_EQ(env.prompts->Records().last().owner, nullptr);
}

TEST_F(PageFramework, AboutFromTheHelpMenuShowsTheBoxModally) {
    bool shown = false;
    // Queued before trigger(), which blocks in the About box's modal loop, so this runs while the
    // box is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<CWizardPage*>(QApplication::activeModalWidget());
        // Requires a CWizardPage with a template id of 129. Any other modal widget leaves shown
        // false.
        shown = about != nullptr && about->GetTemplateId() == 129;
        if (about != nullptr) {
            // Enter and Escape do not end it; OK does.
            QTest::keyClick(about, Qt::Key_Escape);
            QTest::keyClick(about, Qt::Key_Return);
            EXPECT_TRUE(about->isVisible());
            // Clicking OK ends the modal loop, so the trigger() call below returns and shown can
            // be checked.
            about->GetDlgItem<QPushButton>(IDOK)->click();
        }
    });
    page->GetDlgItem<QPushButton>(IDC_HELP_BUTTON)->menu()->actions()[1]->trigger();
    EXPECT_TRUE(shown);
}

// Press on the empty background, move by `motion` with the button held, release; the page's
// position afterwards.
QPoint PositionAfterBackgroundDrag(QWidget& page, const QPoint& motion) {
    // Halfway across and 60 pixels above the bottom edge.
    const QPoint inside(page.width() / 2, page.height() - 60); // empty background
    const QPoint global = page.mapToGlobal(inside);
    QMouseEvent press(QEvent::MouseButtonPress, inside, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&page, &press);
    // A null motion sends no move event, so press and release form a plain click.
    if (!motion.isNull()) {
        // The event's own button is NoButton, but the held-buttons state is LeftButton, as in a
        // real drag.
        QMouseEvent drag(QEvent::MouseMove, inside + motion, global + motion, Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&page, &drag);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, inside + motion, global + motion,
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&page, &release);
    return page.pos();
}

TEST_F(PageFramework, DraggingTheBackgroundMovesThePageAndAClickMovesNothing) {
    page->move(100, 100);
    const QPoint start = page->pos();
    // One pixel short of Qt's drag threshold. With a threshold of 10, a 9-pixel move still counts
    // as a click and moves nothing.
    const int nSlack = QApplication::startDragDistance() - 1;
    EXPECT_EQ(PositionAfterBackgroundDrag(*page, {}), start);
    EXPECT_EQ(PositionAfterBackgroundDrag(*page, {nSlack, 0}), start) << "a shaky click";
    // Past the threshold, the page moves by exactly the distance the mouse moved.
    EXPECT_EQ(PositionAfterBackgroundDrag(*page, {30, 20}), start + QPoint(30, 20));
}

TEST_F(PageFramework, MinimiseAndRestoreKeepThePage) {
    page->m_editPstPath->setText("typed");
    page->GetDlgItem<QPushButton>(IDC_MINIMIZE)->click();
    EXPECT_TRUE(page->isMinimized());
    // The text survives minimise and restore, which shows the same page comes back rather than a
    // new one.
    page->showNormal();
    EXPECT_FALSE(page->isMinimized());
    EXPECT_EQ(page->m_editPstPath->text(), "typed");
}
