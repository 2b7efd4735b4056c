// The criteria-and-action page driven by clicks: its start state, the action list and output
// radios, and exactly what each stop of Next leaves in the run settings.

#include "app/pages/desktop_folder.h"
#include "app/pages/velmora_choose_action_dlg3.h"
#include "app/pages/velmora_duplicate_information_dlg4.h"
#include "tests/common/qstring_printer.h"
#include "tests/common/scripted_prompts.h"
#include "tests/common/wait_until.h"
#include "tests/pages/options_test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <atomic>
#include <memory>

namespace {

// Shown when Next is clicked while the application is busy, and also while the previous run page's
// worker has not yet ended.
const QString kStopFirst =
    QStringLiteral("Please stop the running process to continue the application.");
const QString kNoCriterion = QStringLiteral(
    "Please select atleast one comparison criteria to remove duplicate items from pst file(s).");
const QString kEnterFolderName = QStringLiteral("Please enter folder name.");
// Shown for an output folder that is empty, that is a file, or that does not exist.
const QString kBadOutputFolder =
    QStringLiteral("Please select valid destination path to save new PST files.");

// Values that no page writes, to see what a stopped Next left alone.
constexpr int kUntouched = 77;
// With kUntouched, a value no page writes, so finding either one after a Next proves that step was
// never reached.
const QString kUntouchedText = QStringLiteral("untouched");

class ChooseActionPageTest : public ::testing::Test {
protected:
    // Each test gets a fresh page on a cleared run state. The busy test relies on the reset
    // leaving all eight criteria flags at 0.
    void SetUp() override {
        ASSERT_TRUE(m_outputDir.isValid());
        ResetRunSettings(theApp);
        m_page = std::make_unique<CVelmoraChooseActionDlg3>(nullptr);
        m_page->Create();
        m_page->show();
    }

    QList<QCheckBox*> CriteriaBoxes() const {
        // The order here matches CriteriaSettings and the order of names in the criteria text; the
        // positions given to TickOnly index into this list.
        return {m_page->m_chkText,       m_page->m_chkSubject,      m_page->m_chkSenderEmail,
                m_page->m_chkSenderName, m_page->m_chkReceiverName, m_page->m_chkInternetHeader,
                m_page->m_chkSentTime,   m_page->m_chkAttachments};
    }
    QList<int> CriteriaSettings() const {
        return {theApp.m_bCompareText,         theApp.m_bCompareSubject,
                theApp.m_bCompareSenderEmail,  theApp.m_bCompareSenderName,
                theApp.m_bCompareReceiverName, theApp.m_bCompareInternetHeader,
                theApp.m_bCompareSentTime,     theApp.m_bCompareAttachments};
    }
    // Ticks exactly the boxes whose positions are given.
    void TickOnly(const QList<int>& positions) {
        // Only boxes whose state differs are clicked, since each click toggles a box. Positions
        // outside 0 to 7 tick nothing.
        const QList<QCheckBox*> boxes = CriteriaBoxes();
        for (int i = 0; i < boxes.size(); ++i) {
            if (boxes[i]->isChecked() != positions.contains(i)) {
                Click(boxes[i]);
            }
        }
    }
    void MarkSettingsUntouched() {
        // The criteria flags and m_nOutputMode are left alone; the tests read those directly.
        theApp.m_strCriteriaText = kUntouchedText;
        theApp.m_strSubFolderName = kUntouchedText;
        theApp.m_nAction = kUntouched;
        theApp.m_strActionText = kUntouchedText;
        theApp.m_strOutputFolder = kUntouchedText;
        theApp.m_bAddToProfile = kUntouched;
    }

    QTemporaryDir m_outputDir;
    ScopedScriptedPrompts m_prompts;
    // Members are destroyed in reverse order, so the page goes before the prompts and then the
    // temporary folder.
    std::unique_ptr<CVelmoraChooseActionDlg3> m_page;
};

TEST_F(ChooseActionPageTest, StartsWithAllCriteriaNewFilesAndProfile) {
    const QStringList actions{
        QStringLiteral("Delete Permanently"),     QStringLiteral("Mark as expire"),
        QStringLiteral("Move to deleted folder"), QStringLiteral("Put flag"),
        QStringLiteral("Copy to sub folder"),     QStringLiteral("Move to sub folder")};
    ASSERT_EQ(m_page->m_cmbAction->count(), actions.size());
    for (int i = 0; i < actions.size(); ++i) {
        EXPECT_EQ(m_page->m_cmbAction->itemText(i), actions[i]);
    }
    EXPECT_EQ(m_page->m_cmbAction->currentIndex(), 0);
    // In new-file mode the action list is disabled, while its index stays at 0, "Delete
    // Permanently".
    EXPECT_FALSE(m_page->m_cmbAction->isEnabled());
    EXPECT_TRUE(m_page->m_edtSubFolderName->isHidden());
    EXPECT_TRUE(m_page->m_stcSubFolderLabel->isHidden());
    for (QCheckBox* box : CriteriaBoxes()) {
        EXPECT_TRUE(box->isChecked()) << box->text().toStdString();
    }
    EXPECT_TRUE(m_page->m_radMakeNewPst->isChecked());
    EXPECT_FALSE(m_page->m_radRemoveInOriginal->isChecked());
    // The new-file radio corresponds to output mode 1; in-place removal is mode 2.
    EXPECT_EQ(theApp.m_nOutputMode, 1);
    EXPECT_TRUE(m_page->m_edtOutputFolder->isEnabled());
    EXPECT_TRUE(m_page->m_edtOutputFolder->text().isEmpty());
    EXPECT_TRUE(m_page->m_btnBrowse->isEnabled());
    EXPECT_TRUE(m_page->m_chkAddToProfile->isChecked());
    EXPECT_EQ(m_page->m_chkInternetHeader->text(), QStringLiteral("Internet header"));
}

TEST_F(ChooseActionPageTest, SubFolderNameShowsOnlyForCopyAndMove) {
    Click(m_page->m_radRemoveInOriginal);
    // Only index 4 and index 5, the copy and move to a sub folder, show the name box and its
    // label.
    for (int nAction = 0; nAction < 6; ++nAction) {
        m_page->m_cmbAction->setCurrentIndex(nAction);
        const bool bAsks = nAction == 4 || nAction == 5;
        EXPECT_EQ(m_page->m_edtSubFolderName->isVisible(), bAsks) << nAction;
        EXPECT_EQ(m_page->m_stcSubFolderLabel->isVisible(), bAsks) << nAction;
    }
    m_page->m_edtSubFolderName->setText(QStringLiteral("Dups"));
    m_page->m_cmbAction->setCurrentIndex(0);
    // Switching away and back keeps the typed name.
    m_page->m_cmbAction->setCurrentIndex(4);
    EXPECT_EQ(m_page->m_edtSubFolderName->text(), QStringLiteral("Dups"));
}

TEST_F(ChooseActionPageTest, OutputRadiosSwitchModeAndControls) {
    m_page->m_cmbAction->setCurrentIndex(3);
    Click(m_page->m_radRemoveInOriginal);
    // Choosing in-place removal enables the action list and disables the output folder and its
    // browser.
    EXPECT_EQ(theApp.m_nOutputMode, 2);
    EXPECT_FALSE(m_page->m_radMakeNewPst->isChecked());
    EXPECT_TRUE(m_page->m_cmbAction->isEnabled());
    EXPECT_FALSE(m_page->m_edtOutputFolder->isEnabled());
    EXPECT_FALSE(m_page->m_btnBrowse->isEnabled());
    Click(m_page->m_radMakeNewPst);
    EXPECT_EQ(theApp.m_nOutputMode, 1);
    EXPECT_FALSE(m_page->m_radRemoveInOriginal->isChecked());
    EXPECT_FALSE(m_page->m_cmbAction->isEnabled());
    // Going back to new files disables the list again but keeps the chosen index of 3, and the
    // profile box stays ticked.
    EXPECT_EQ(m_page->m_cmbAction->currentIndex(), 3);
    EXPECT_TRUE(m_page->m_chkAddToProfile->isChecked());
}

TEST_F(ChooseActionPageTest, BusyNextWritesNothing) {
    MarkSettingsUntouched();
    theApp.SetBusy(1);
    Click(m_page->m_btnNext);
    theApp.SetBusy(0);
    EXPECT_EQ(m_prompts->Texts(), QStringList{kStopFirst});
    // The busy refusal comes before anything is written: the flags keep their reset value of 0 and
    // the criteria text stays untouched.
    EXPECT_EQ(CriteriaSettings(), QList<int>(8, 0));
    EXPECT_EQ(theApp.m_strCriteriaText, kUntouchedText);
    EXPECT_EQ(m_page->m_pDuplicateInfoDlg, nullptr);
}

TEST_F(ChooseActionPageTest, NoCriterionWritesOnlyTheCriteriaUnderTheProgramsName) {
    // Set to 1 beforehand and found to be 0 afterwards, which shows that Next writes the flags
    // before it refuses an empty choice, while the criteria text and the action stay untouched.
    theApp.m_bCompareSubject = 1;
    MarkSettingsUntouched();
    TickOnly({});
    Click(m_page->m_btnNext);
    ASSERT_EQ(m_prompts->Records().size(), 1);
    const PromptRecord warning = m_prompts->Records().first();
    EXPECT_EQ(warning.text, kNoCriterion);
    // The caption of this box is the executable's base name, unlike the fixed caption of the
    // folder-name box.
    EXPECT_EQ(warning.caption,
              QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    EXPECT_EQ(warning.icon, PromptIcon::None);
    EXPECT_EQ(warning.buttons, PromptButtons::Ok);
    EXPECT_EQ(CriteriaSettings(), QList<int>(8, 0));
    EXPECT_EQ(theApp.m_strCriteriaText, kUntouchedText);
    EXPECT_EQ(theApp.m_nAction, kUntouched);
    EXPECT_EQ(m_page->m_pDuplicateInfoDlg, nullptr);
}

TEST_F(ChooseActionPageTest, MissingFolderNameStopsAfterTheCriteria) {
    MarkSettingsUntouched();
    Click(m_page->m_radRemoveInOriginal);
    // Index 5 with the name box left empty: Next writes the criteria and their text, then stops at
    // the name before writing the action, the output folder or the profile.
    m_page->m_cmbAction->setCurrentIndex(5);
    Click(m_page->m_btnNext);
    EXPECT_EQ(m_prompts->Texts(), QStringList{kEnterFolderName});
    EXPECT_EQ(m_prompts->Records().first().caption, QStringLiteral("Velmora Tessarine"));
    EXPECT_EQ(CriteriaSettings(), QList<int>(8, 1));
    // The labels are joined by commas with no spaces, in box order; the fifth reads "Internet
    // Header", while the box itself is labelled "Internet header".
    EXPECT_EQ(theApp.m_strCriteriaText,
              QStringLiteral("Text,Subject,Sender Email,Sender Name,Receiver Name,Internet "
                             "Header,Date and time of sending,Attachment files"));
    EXPECT_EQ(theApp.m_strSubFolderName, kUntouchedText);
    EXPECT_EQ(theApp.m_nAction, kUntouched);
    EXPECT_EQ(theApp.m_strActionText, kUntouchedText);
    EXPECT_EQ(theApp.m_strOutputFolder, kUntouchedText);
    EXPECT_EQ(theApp.m_bAddToProfile, kUntouched);
}

// In new-file mode the disabled action list still decides whether a folder name is needed.
TEST_F(ChooseActionPageTest, DisabledActionListStillAsksForTheFolderName) {
    Click(m_page->m_radRemoveInOriginal);
    m_page->m_cmbAction->setCurrentIndex(4);
    // The list keeps index 4 while it is disabled, and that index is what makes Next ask for the
    // name.
    Click(m_page->m_radMakeNewPst);
    Click(m_page->m_btnNext);
    EXPECT_EQ(m_prompts->Texts(), QStringList{kEnterFolderName});
}

TEST_F(ChooseActionPageTest, BadOutputFolderStopsBeforeTheFolderAndProfile) {
    MarkSettingsUntouched();
    Click(m_page->m_radRemoveInOriginal);
    m_page->m_cmbAction->setCurrentIndex(4);
    // A name made only of blanks passes the check and is stored untrimmed.
    m_page->m_edtSubFolderName->setText(QStringLiteral("   ")); // blanks only: taken as typed
    Click(m_page->m_radMakeNewPst);
    m_page->m_edtOutputFolder->setText(m_outputDir.filePath(QStringLiteral("missing")));
    // The order of steps shows here: the name and the action are stored, then the bad output
    // folder stops Next before the folder and the profile setting are written.
    Click(m_page->m_btnNext);
    EXPECT_EQ(m_prompts->Texts(), QStringList{kBadOutputFolder});
    EXPECT_EQ(theApp.m_strSubFolderName, QStringLiteral("   "));
    EXPECT_EQ(theApp.m_nAction, 4);
    EXPECT_EQ(theApp.m_strActionText, QStringLiteral("Copy to sub folder"));
    EXPECT_EQ(theApp.m_strOutputFolder, kUntouchedText);
    EXPECT_EQ(theApp.m_bAddToProfile, kUntouched);
    EXPECT_EQ(m_page->m_pDuplicateInfoDlg, nullptr);
}

TEST_F(ChooseActionPageTest, OutputFolderMustBeADirectoryAndEndsWithOneSlash) {
    QFile file(m_outputDir.filePath(QStringLiteral("plain.pst")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString folder = m_outputDir.path();
    struct Case {
        QString typed;
        QString stored; // empty: refused
    };
    // An empty path and a plain file are both refused. A folder gets exactly one '/' added, and a
    // folder that already ends in '/' gets no second one.
    for (const Case& c : {Case{QString(), QString()}, Case{file.fileName(), QString()},
                          Case{folder, folder + QLatin1Char('/')},
                          Case{folder + QLatin1Char('/'), folder + QLatin1Char('/')}}) {
        m_prompts->ClearRecords();
        // Reset on each pass so that a refused pass can be told apart from the value an earlier
        // pass stored.
        theApp.m_strOutputFolder = kUntouchedText;
        m_page->m_edtOutputFolder->setText(c.typed);
        Click(m_page->m_btnNext);
        if (c.stored.isEmpty()) {
            EXPECT_EQ(m_prompts->Texts(), QStringList{kBadOutputFolder}) << c.typed.toStdString();
            EXPECT_EQ(theApp.m_strOutputFolder, kUntouchedText);
        } else {
            EXPECT_TRUE(m_prompts->Texts().isEmpty()) << c.typed.toStdString();
            EXPECT_EQ(theApp.m_strOutputFolder, c.stored);
            ASSERT_NE(m_page->m_pDuplicateInfoDlg, nullptr);
            // OnClickedBack returns to this page, so the next pass can click Next again.
            m_page->m_pDuplicateInfoDlg->OnClickedBack();
        }
    }
}

TEST_F(ChooseActionPageTest, CriteriaTextNamesTheTickedBoxesInOrder) {
    // A valid output folder lets each Next reach the duplicate-information page, where the
    // criteria have already been stored.
    m_page->m_edtOutputFolder->setText(m_outputDir.path());
    struct Case {
        QList<int> ticked;
        QString text;
    };
    for (const Case& c :
         {Case{{0, 1, 7}, QStringLiteral("Text,Subject,Attachment files")},
          Case{{1, 7}, QStringLiteral("Subject,Attachment files")},
          Case{{5}, QStringLiteral("Internet Header")},
          Case{{1, 2, 6}, QStringLiteral("Subject,Sender Email,Date and time of sending")}}) {
        // Each pass starts from the previous pass's ticks, so TickOnly both ticks and unticks
        // boxes.
        TickOnly(c.ticked);
        Click(m_page->m_btnNext);
        EXPECT_EQ(theApp.m_strCriteriaText, c.text);
        QList<int> expected(8, 0);
        for (int i : c.ticked) {
            expected[i] = 1;
        }
        EXPECT_EQ(CriteriaSettings(), expected) << c.text.toStdString();
        ASSERT_NE(m_page->m_pDuplicateInfoDlg, nullptr);
        m_page->m_pDuplicateInfoDlg->OnClickedBack();
    }
}

TEST_F(ChooseActionPageTest, InPlaceNextKeepsAnEarlierOutputFolder) {
    // In in-place mode Next passes without a prompt and leaves the earlier output folder as it
    // was.
    theApp.m_strOutputFolder = QStringLiteral("/earlier/");
    Click(m_page->m_radRemoveInOriginal);
    m_page->m_cmbAction->setCurrentIndex(3);
    Click(m_page->m_chkAddToProfile);
    Click(m_page->m_btnNext);
    EXPECT_TRUE(m_prompts->Texts().isEmpty());
    EXPECT_EQ(theApp.m_strOutputFolder, QStringLiteral("/earlier/"));
    EXPECT_EQ(theApp.m_nOutputMode, 2);
    EXPECT_EQ(theApp.m_nAction, 3);
    EXPECT_EQ(theApp.m_strActionText, QStringLiteral("Put flag"));
    // Unticking the profile box stores 0.
    EXPECT_EQ(theApp.m_bAddToProfile, 0);
}

TEST_F(ChooseActionPageTest, BrowserChoiceIsTrimmedAndMustBeADirectory) {
    m_prompts->QueueFolder(QStringLiteral("  ") + m_outputDir.path() + QStringLiteral(" "));
    Click(m_page->m_btnBrowse);
    // Blanks around the browser's choice are trimmed before it is put in the box.
    EXPECT_EQ(m_page->m_edtOutputFolder->text(), m_outputDir.path());
    const QList<PromptRecord> records = m_prompts->Records();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].kind, PromptRecord::Kind::BrowseFolder);
    EXPECT_EQ(records[0].text, QStringLiteral("Select location to save PST file(s)."));
    EXPECT_EQ(records[0].dir, DesktopFolder());

    m_prompts->QueueFolder(m_outputDir.filePath(QStringLiteral("missing")));
    Click(m_page->m_btnBrowse);
    // The missing folder is refused and the cancelled browse changes nothing; no message box
    // follows either, and the box keeps the earlier path.
    Click(m_page->m_btnBrowse); // cancelled
    EXPECT_EQ(m_page->m_edtOutputFolder->text(), m_outputDir.path());
    EXPECT_TRUE(m_prompts->Texts().isEmpty());
}

// Next replaces the run page, but never while the old one's worker is still ending.
TEST_F(ChooseActionPageTest, NextReplacesTheRunPageOnlyOnceItsWorkerEnded) {
    // A valid folder lets the first Next open the run page, which hides this one.
    m_page->m_edtOutputFolder->setText(m_outputDir.path());
    Click(m_page->m_btnNext);
    CVelmoraDuplicateInformationDlg4* first = m_page->m_pDuplicateInfoDlg;
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(m_page->isVisible());

    // Atomic because the worker thread reads the flag while the test thread sets it.
    std::atomic<bool> release{false};
    // The worker keeps spinning until release is set, so it is still alive for the second Next.
    first->StartWorker([&release] {
        while (!release.load()) {
            QThread::msleep(1);
        }
    });
    m_page->show(); // as if the user came back while the worker winds down after a Stop
    Click(m_page->m_btnNext);
    EXPECT_EQ(m_prompts->Texts(), QStringList{kStopFirst});
    // The refused Next keeps the same run page instead of replacing it.
    EXPECT_EQ(m_page->m_pDuplicateInfoDlg, first);

    release = true;
    // The worker must have ended before Next is tried again; otherwise Next would be refused once
    // more.
    ASSERT_TRUE(WaitUntil([first] { return !first->IsWorkerAlive(); }));
    m_prompts->ClearRecords();
    Click(m_page->m_btnNext);
    EXPECT_TRUE(m_prompts->Texts().isEmpty());
    ASSERT_NE(m_page->m_pDuplicateInfoDlg, nullptr);
    EXPECT_TRUE(m_page->m_pDuplicateInfoDlg->isVisible());
    // The new run page opens with its selection summary at the start of its report.
    EXPECT_TRUE(m_page->m_pDuplicateInfoDlg->GetReportText().startsWith(
        QStringLiteral(" Selection summary to continue the process:")));
}

} // namespace

// The folder browsers start at the desktop, or at home on a desktop without that folder.
TEST(DesktopFolderTest, IsTheDesktopWhenItExistsElseHome) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    // HOME points at an empty temporary folder, and XDG_CONFIG_HOME at a .config folder inside it
    // that does not exist. The desktop lookup then has only this home to go by, without the
    // Desktop folder at first and with it after the mkdir.
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    const QString withoutDesktop = DesktopFolder();
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("Desktop")));
    const QString withDesktop = DesktopFolder();
    qputenv("HOME", savedHome);
    qputenv("XDG_CONFIG_HOME", savedConfig);
    // qputenv with a null value would leave the variable set but empty, so it is removed when it
    // was not set before the test.
    if (savedConfig.isNull()) {
        qunsetenv("XDG_CONFIG_HOME");
    }
    EXPECT_EQ(withoutDesktop, home.path());
    EXPECT_EQ(withDesktop, home.filePath(QStringLiteral("Desktop")));
}
