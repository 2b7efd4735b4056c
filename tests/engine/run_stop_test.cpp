// Stop during a run: what is processed, kept, attached and reported.

#include "app/qt_prompts.h"
#include "tests/engine/run_fixture.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>

namespace run_test {
namespace {

// The exact closing texts of a run; they are compared whole against the report, the log and the
// boxes shown.
const QString kCompleted = QStringLiteral("Tessarine process completed successfully.");
const QString kStopped = QStringLiteral("Tessarine process was stopped before it completed.");
const QString kStopQuestion = QStringLiteral("Do you want to stop the running process.");

// Adds only the sample store that most of the stop tests run on.
class RunStopTest : public RunTest {
protected:
    // Inbox holds A, A and B, so it has one repeat, and Sent Items holds C; the checks below
    // expect [A, B] and [C] in a finished output.
    SampleStore MailStore() const {
        return TwoFolderStore(
            QStringLiteral("Mail"),
            {Mail(QStringLiteral("A")), Mail(QStringLiteral("A")), Mail(QStringLiteral("B"))},
            {Mail(QStringLiteral("C"))});
    }
};

// A list run is stopped on its very first report line, before any file is opened.
TEST_F(RunStopTest, StopBeforeTheFirstFileOfAListProcessesAndAttachesNothing) {
    const QString source = WriteStoreFile(QStringLiteral("src/mail.pst"), MailStore());
    SelectFileList({source});
    const QString out = UseOutputFolder();
    // Attaching is on, so the empty check on attached stores below shows the stop skipped it, not
    // that it was off.
    theApp.m_bAddToProfile = 1;
    // As soon as a report line contains this text, Stop is pressed and its question accepted, as
    // the prompts checked below show.
    StopWhenReportShows(QStringLiteral("process starts:"));

    RunAndWait();

    // Only the start line and the stopped line: no file, size or attach line is written.
    EXPECT_EQ(
        ReportRunLines(),
        (QStringList{QStringLiteral("Duplication Removing process starts:   <time>"), kStopped}));
    // The question comes first, then the box that tells of the stop.
    EXPECT_EQ(m_prompts.Texts(), (QStringList{kStopQuestion, kStopped}));
    // No output store was created in the folder.
    EXPECT_TRUE(QDir(out).isEmpty());
    EXPECT_TRUE(AttachedUnder(TestFolder()).isEmpty());
    EXPECT_TRUE(PageIsIdle());
}

// Stop while the second folder is being processed: the output keeps the whole tree and the
// first folder's items, the second folder gets its lines and nothing else.
TEST_F(RunStopTest, StopInTheFolderLoopKeepsTheTreeAndTheItemsSoFar) {
    const QString source = WriteStoreFile(QStringLiteral("src/mail.pst"), MailStore());
    SelectSingleFile(source, QStringLiteral("Mail"),
                     {QStringLiteral("Inbox"), QStringLiteral("Sent Items")});
    const QString out = UseOutputFolder();
    theApp.m_bAddToProfile = 1;
    // Stop is pressed when the second folder's line appears, after Inbox has been fully copied.
    StopWhenReportShows(QStringLiteral("Sent Items folder is processing"));

    RunAndWait();

    const QStringList lines = ReportRunLines();
    // At least eight lines are needed for mid(size - 8) to take the tail checked below.
    ASSERT_GE(lines.size(), 8);
    // The folder's scan sees the Stop before its first item; no further folder is started.
    EXPECT_EQ(
        lines.mid(lines.size() - 8),
        (QStringList{QStringLiteral("Saving email:  [1/3]"), QStringLiteral("Saving email:  [3/3]"),
                     QStringLiteral("Number of duplicate items found: 1"),
                     QStringLiteral("\\\\Mail\\Sent Items folder is processing...."),
                     QStringLiteral("Total number of emails in folder: 1"),
                     QStringLiteral("Number of duplicate items found: 0"),
                     QStringLiteral("Attach pst file in ms outlook."), kStopped}));
    EXPECT_EQ(m_prompts.Texts(), (QStringList{kStopQuestion, kStopped}));

    // The store must exist and be readable; has_value is asserted before the snapshot is used.
    const std::optional<SampleStore> output = ReadStoreSnapshot(out + QStringLiteral("mail.pst"));
    ASSERT_TRUE(output.has_value());
    // The folder tree is copied before the item loop, so it is whole even though the run stopped.
    EXPECT_EQ(TreeShape(output->top), TreeShape(MailStore().top));
    EXPECT_EQ(Subjects(FindSampleFolder(output->top, {QStringLiteral("Inbox")})),
              (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    // C was never copied, as the Stop came before Sent Items' first item.
    EXPECT_TRUE(Subjects(FindSampleFolder(output->top, {QStringLiteral("Sent Items")})).isEmpty());
    // The stopped output is still attached, under the source's display name.
    EXPECT_EQ(AttachedUnder(TestFolder()),
              (QList<AttachedStore>{{out + QStringLiteral("mail.pst"), QStringLiteral("Mail")}}));
    EXPECT_TRUE(PageIsIdle());
}

// Stop halfway through a folder of pairs, in every kind of run: the folder's closing line
// counts the repeats among the items it looked at, no later folder is started, and the run
// ends saying that it stopped, in the report, the log and the box. A run that also had
// failures keeps their lines before that line.
TEST_F(RunStopTest, AStoppedRunSaysSoAfterTheRepeatsFoundSoFar) {
    // One kind of run; bMissingFile puts a path that was never written ahead of the real file in a
    // list run.
    struct Case {
        int nOutputMode;
        int nSourceMode;
        bool bMissingFile;
    };
    // The four modes, then two list runs that also meet a missing file; single-file runs select
    // just one path, so they have no such case.
    const Case cases[] = {
        {1, 1, false}, {1, 2, false}, {2, 1, false}, {2, 2, false}, {1, 2, true}, {2, 2, true},
    };
    // Each case writes into its own run and out folder, so an earlier case's output never makes
    // the next one's name take a number.
    int nRun = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "output mode " << c.nOutputMode << ", source mode " << c.nSourceMode
                     << (c.bMissingFile ? ", missing file" : ""));
        // Inbox holds three pairs, A, A, B, B, C, C, and Sent Items one item, D.
        const QString source =
            WriteStoreFile(QStringLiteral("run%1/mail.pst").arg(++nRun),
                           TwoFolderStore(QStringLiteral("Mail"),
                                          {Mail(QStringLiteral("A")), Mail(QStringLiteral("A")),
                                           Mail(QStringLiteral("B")), Mail(QStringLiteral("B")),
                                           Mail(QStringLiteral("C")), Mail(QStringLiteral("C"))},
                                          {Mail(QStringLiteral("D"))}));
        const QString missing = PathIn(QStringLiteral("run%1/gone.pst").arg(nRun));
        if (c.nSourceMode == 1)
            SelectSingleFile(source, QStringLiteral("Mail"),
                             {QStringLiteral("Inbox"), QStringLiteral("Sent Items")});
        else if (c.bMissingFile)
            SelectFileList({missing, source});
        else
            SelectFileList({source});
        theApp.m_nOutputMode = c.nOutputMode;
        theApp.m_nAction = 0; // Delete Permanently
        UseOutputFolder(QStringLiteral("out%1").arg(nRun));
        // The Stop comes while the fourth item is fetched: that item is still handled.
        ScopedServiceChange service;
        // Shared and atomic, so the hook's copy of the counter stays valid and is counted whole on
        // whichever thread the hook runs.
        auto nFetches = std::make_shared<std::atomic<int>>(0);
        // A call with dispid 0 and one VT_UI4 argument is taken as an item fetch; on the fourth,
        // busy is cleared directly, so the Stop takes effect with no question asked, which is why
        // only the stopped box shows. The hook always returns false and only watches the calls.
        service.RaiseOn([nFetches](DISPID dispid, WORD, const DISPPARAMS& params) {
            if (dispid == 0 && params.cArgs() == 1 && params.rgvarg[0].vt() == VT_UI4 &&
                ++*nFetches == 4)
                theApp.SetBusy(0);
            return false;
        });
        // A fresh page for each case, and the previous case's prompts are cleared before this run.
        OpenRunPage();
        m_prompts.ClearRecords();
        RunAndWait();

        const QStringList lines = ReportRunLines();
        ASSERT_GE(lines.size(), 2);
        // The closing count is looked for only after Inbox's start line.
        const qsizetype nInbox =
            lines.indexOf(QStringLiteral("\\\\Mail\\Inbox folder is processing...."));
        ASSERT_GE(nInbox, 0);
        // The four items looked at are A, A, B, B, the fourth still handled after the Stop, so the
        // repeats are the second A and the second B: a count of 2, in one line only.
        EXPECT_EQ(lines.mid(nInbox + 1).filter(QStringLiteral("Number of duplicate items found: ")),
                  QStringList{QStringLiteral("Number of duplicate items found: 2")});
        EXPECT_TRUE(lines.filter(QStringLiteral("Sent Items folder is processing")).isEmpty());
        // The missing file's failure line is kept, once, with its full path.
        if (c.bMissingFile) {
            EXPECT_EQ(lines.filter(QStringLiteral("Could not open pst file: ")),
                      QStringList{QStringLiteral("Could not open pst file: ") + missing});
        }
        EXPECT_TRUE(lines.filter(QStringLiteral("process completed")).isEmpty());
        // The stopped line closes both the report and the log, and it is the only box, as no
        // question was asked.
        EXPECT_EQ(lines.last(), kStopped);
        EXPECT_EQ(LogRunLines().last(), kStopped);
        EXPECT_EQ(m_prompts.Texts(), QStringList{kStopped});
        EXPECT_TRUE(PageIsIdle());
    }
}

// Stop is pressed during Inbox but answered No: the run goes on untouched and completes.
TEST_F(RunStopTest, StopAnsweredNoChangesNothing) {
    const QString source = WriteStoreFile(QStringLiteral("src/mail.pst"), MailStore());
    SelectSingleFile(source, QStringLiteral("Mail"),
                     {QStringLiteral("Inbox"), QStringLiteral("Sent Items")});
    const QString out = UseOutputFolder();
    StopWhenReportShows(QStringLiteral("Inbox folder is processing"), PromptAnswer::No);

    RunAndWait();

    const QStringList lines = ReportRunLines();
    // Inbox was saved to its last item and the next folder was started.
    EXPECT_TRUE(lines.contains(QStringLiteral("Saving email:  [3/3]")));
    EXPECT_TRUE(lines.contains(QStringLiteral("\\\\Mail\\Sent Items folder is processing....")));
    EXPECT_EQ(lines.last(), kCompleted);
    const std::optional<SampleStore> output = ReadStoreSnapshot(out + QStringLiteral("mail.pst"));
    ASSERT_TRUE(output.has_value());
    // Both folders hold what a finished run leaves: Inbox without its repeat, Sent Items whole.
    EXPECT_EQ(Subjects(FindSampleFolder(output->top, {QStringLiteral("Inbox")})),
              (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(Subjects(FindSampleFolder(output->top, {QStringLiteral("Sent Items")})),
              QStringList{QStringLiteral("C")});
}

// After Stop the worker still ends its logons, pauses, attaches and reports: the page keeps
// it alive and refuses Close and Back until it has ended.
TEST_F(RunStopTest, PageStaysAliveUntilTheStoppedWorkerHasEnded) {
    const QString source = WriteStoreFile(QStringLiteral("src/mail.pst"), MailStore());
    SelectSingleFile(source, QStringLiteral("Mail"), {QStringLiteral("Inbox")});
    UseOutputFolder();
    SetRunPauseScale(0.2); // the 2000 ms pause after the file takes 400 ms
    OpenRunPage();
    // Stop is pressed when Inbox starts, and accepted.
    StopWhenReportShows(QStringLiteral("Inbox folder is processing"));
    // The run is started by hand rather than through RunAndWait, so the page can be checked while
    // the worker is still going.
    m_page->OnClickedRunTask();
    // Busy cleared means the Stop was accepted; the worker is still alive, in its pause after the
    // file.
    ASSERT_TRUE(WaitUntil([] { return theApp.IsBusy() == 0; }));
    EXPECT_TRUE(m_page->IsWorkerAlive());
    // Close is refused while the worker lives: it stays alive, and a box asks for the process to
    // be stopped first.
    m_page->OnClickedClose();
    EXPECT_TRUE(m_page->IsWorkerAlive());
    EXPECT_TRUE(m_prompts.Texts().contains(
        QStringLiteral("Please stop the running process to close the application.")));
    // The worker ends by itself, after which the stopped line closes the report.
    ASSERT_TRUE(WaitUntil([this] { return !m_page->IsWorkerAlive(); }));
    EXPECT_EQ(ReportRunLines().last(), kStopped);
}

// The run ends while the Stop question is open: the question closes as No before the
// completion box opens (real boxes).
TEST_F(RunStopTest, ARunThatEndsWhileTheStopQuestionIsOpenClosesItFirst) {
    // Real message boxes, found and clicked through a timer, take the place of the scripted
    // prompts.
    const QString source = WriteStoreFile(QStringLiteral("src/mail.pst"), MailStore());
    SelectSingleFile(source, QStringLiteral("Mail"),
                     {QStringLiteral("Inbox"), QStringLiteral("Sent Items")});
    UseOutputFolder();
    SetRunPauseScale(0.2); // the run lasts a while after the question opened
    OpenRunPage();
    // The scripted prompts are kept here and put back after the run.
    std::unique_ptr<Prompts> scripted = theApp.ReplacePrompts(std::make_unique<QtPrompts>());

    // Set to the button the question is closed with, when that happens.
    std::optional<QMessageBox::StandardButton> questionAnswer;
    bool bQuestionShown = false;
    // Starts true, so the check below fails if no completion box was ever seen.
    bool bQuestionOpenAtCompletion = true;
    QStringList completionTexts;
    // A modal box blocks its caller, so the boxes are found and clicked from a timer firing every
    // 10 ms inside their event loops.
    QTimer watcher;
    watcher.setInterval(10);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        // The question seen again after the completion box: it is closed with No.
        if (box->text() == kStopQuestion && !completionTexts.isEmpty()) {
            box->button(QMessageBox::No)->click(); // left behind: the test ends all the same
        } else if (box->text() == kStopQuestion && !bQuestionShown) {
            bQuestionShown = true;
            QObject::connect(box, &QMessageBox::buttonClicked, box, [&, box](QAbstractButton* b) {
                questionAnswer = box->standardButton(b);
            });
        } else if (box->text() != kStopQuestion) {
            const QList<QWidget*> windows = QApplication::topLevelWidgets();
            bQuestionOpenAtCompletion =
                std::any_of(windows.begin(), windows.end(), [](QWidget* window) {
                    auto* other = qobject_cast<QMessageBox*>(window);
                    return other != nullptr && other->isVisible() && other->text() == kStopQuestion;
                });
            completionTexts.append(box->text());
            box->button(QMessageBox::Ok)->click();
        }
    });
    watcher.start();
    // Queued with no delay, so Stop is pressed once RunAndWait's event loop runs, and the run goes
    // on behind the open question.
    QTimer::singleShot(0, m_page.get(), [this] { m_page->OnClickedStop(); });
    RunAndWait();
    theApp.ReplacePrompts(std::move(scripted));

    // The question was shown, closed as No before the single completion box opened, and so the run
    // was not stopped.
    EXPECT_TRUE(bQuestionShown);
    EXPECT_EQ(completionTexts, QStringList{kCompleted});
    EXPECT_FALSE(bQuestionOpenAtCompletion);
    EXPECT_EQ(questionAnswer, QMessageBox::No);
    // Not stopped: both folders were processed.
    EXPECT_TRUE(
        ReportRunLines().contains(QStringLiteral("\\\\Mail\\Sent Items folder is processing....")));
    EXPECT_TRUE(PageIsIdle());
}

} // namespace
} // namespace run_test
