// The run page's own side: the selection summary, the report, Close and Back while a run or
// its worker is alive, the progress animation and the controls a worker drives.

#include "app/pages/placeholder_page.h"
#include "app/pages/velmora_duplicate_information_dlg4.h"
#include "app/qt_prompts.h"
#include "engine/store/store_session.h"
#include "tests/common/app_test_environment.h"
#include "tests/common/qstring_printer.h"
#include "tests/common/wait_until.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <optional>
#include <thread>

namespace {

QStringList LogLines(const AppTestEnvironment& env) {
    QStringList lines = env.LogText().split("\r\n");
    lines = lines.mid(2); // the asterisk line and the empty line
    lines.removeLast();   // after the last line end
    return lines;
}

// After each appended line the report ends with an empty line, and the caret stands there.
void ExpectCaretOnTheEmptyLastLine(const CReportView& report) {
    const CReportLines& lines = report.Lines();
    EXPECT_FALSE(report.HasSelection());
    EXPECT_TRUE(lines.Line(lines.LineCount() - 1).isEmpty());
    EXPECT_EQ(report.CaretPos(), (ReportPos{lines.LineCount() - 1, 0}));
}

// A press at `from`, a move with the button held, a release at `to`.
void DragOver(QWidget* widget, const QPoint& from, const QPoint& to) {
    const auto send = [widget](QEvent::Type type, const QPoint& pos, Qt::MouseButtons buttons) {
        QMouseEvent event(type, pos, widget->mapToGlobal(pos), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

class RunPage : public ::testing::Test {
public:
    void SetUp() override {
        theApp.SetClock([] { return QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)); });
        ASSERT_TRUE(theApp.CreateLogFile(nullptr));
        fileList.setColumnCount(2);
    }

    CVelmoraDuplicateInformationDlg4* OpenPage() {
        page = new CVelmoraDuplicateInformationDlg4(parent.get());
        page->Create();
        page->show();
        return page;
    }

    void AddFileRow(const QString& path, const QString& size) {
        new QTreeWidgetItem(&fileList, QStringList{path, size});
    }

    AppTestEnvironment env;
    QTreeWidget fileList;
    std::unique_ptr<CPlaceholderPage> parent = std::make_unique<CPlaceholderPage>(nullptr);
    QPointer<CVelmoraDuplicateInformationDlg4> page;
};

struct SummaryCase {
    const char* name;
    std::function<void(RunPage&)> settings;
    QStringList report; // every line of the report, in order
    QStringList log;    // the lines that also reach the log
};

const QString kHead = " Selection summary to continue the process:";
const QString kCriteria = " Selection criteria to remove duplicate items on the basis of : ";
const QString kNewFiles = " Remove duplicate items in new PST file, the output saving path is: ";
const QString kOriginal = "Remove duplicate items in original pst file(s)";
const QString kAction = "Action to remove duplicate items: ";
const QString kSame = "Search for duplicate items in same folder.";
const QString kAcross = "Search for duplicate items across pst file.";
const QString kDates = " Remove duplicate items in selected date range.";
const QString kAttach =
    "Attach pst file(s) in MS Outlook profile after removing the duplicate items.";

std::vector<SummaryCase> SummaryCases() {
    return {
        {"ListOfThreeNewFiles",
         [](RunPage& t) {
             t.AddFileRow("/data/a.pst", "10");
             t.AddFileRow("/data/b.pst", "20");
             t.AddFileRow("/data/c.pst", "30");
             theApp.SetFileList(&t.fileList);
             theApp.m_nSourceMode = 2;
             theApp.m_nSearchScope = 1;
             theApp.m_strCriteriaText = "Text,Subject";
             theApp.m_nOutputMode = 1;
             theApp.m_strOutputFolder = "/out/";
             theApp.m_strActionText = "Move to sub folder"; // ignored with new files
             theApp.m_strSubFolderName = "Dups";
         },
         {kHead, " Total number of pst files: 3", " File Name: /data/a.pst",
          " File Name: /data/b.pst", " File Name: /data/c.pst", kSame, kCriteria + "Text,Subject",
          kNewFiles + "/out/"},
         {kHead, kSame, kCriteria + "Text,Subject", kNewFiles + "/out/"}},
        {"EmptyList",
         [](RunPage& t) {
             theApp.SetFileList(&t.fileList);
             theApp.m_nSourceMode = 2;
             theApp.m_nSearchScope = 2;
             theApp.m_nOutputMode = 1;
         },
         {kHead, " Total number of pst files: 0", kAcross, kCriteria, kNewFiles},
         {kHead, kAcross, kCriteria, kNewFiles}},
        {"SingleFileMoveToSubFolderWithDatesAndProfile",
         [](RunPage&) {
             theApp.m_nSourceMode = 1;
             theApp.m_strSinglePstPath = "/data/x.pst";
             theApp.m_nSearchScope = 2;
             theApp.m_bDateFilter = 1;
             theApp.m_strCriteriaText = "Text";
             theApp.m_nOutputMode = 2;
             theApp.m_strActionText = "Move to sub folder";
             theApp.m_strSubFolderName = "Dups";
             theApp.m_bAddToProfile = 1;
         },
         {kHead, " Selected pst file: /data/x.pst", kAcross, kDates, kCriteria + "Text", kOriginal,
          kAction + "Move to sub folder", "Folder name: Dups", kAttach},
         {kHead, kAcross, kDates, kCriteria + "Text", kOriginal, kAction + "Move to sub folder",
          "Folder name: Dups", kAttach}},
        {"PutFlagHasNoFolderLine",
         [](RunPage&) {
             theApp.m_nSourceMode = 1;
             theApp.m_strSinglePstPath = "/data/x.pst";
             theApp.m_nSearchScope = 1;
             theApp.m_nOutputMode = 2;
             theApp.m_strActionText = "Put flag";
             theApp.m_strSubFolderName = "Dups";
         },
         {kHead, " Selected pst file: /data/x.pst", kSame, kCriteria, kOriginal,
          kAction + "Put flag"},
         {kHead, kSame, kCriteria, kOriginal, kAction + "Put flag"}},
        {"SubFolderActionComparedWithoutCase",
         [](RunPage&) {
             theApp.m_nSourceMode = 1;
             theApp.m_nSearchScope = 1;
             theApp.m_nOutputMode = 2;
             theApp.m_strActionText = "copy TO sub FOLDER";
             theApp.m_strSubFolderName = "Copies";
         },
         {kHead, " Selected pst file: ", kSame, kCriteria, kOriginal,
          kAction + "copy TO sub FOLDER", "Folder name: Copies"},
         {kHead, kSame, kCriteria, kOriginal, kAction + "copy TO sub FOLDER",
          "Folder name: Copies"}},
    };
}

} // namespace

TEST_F(RunPage, SummaryLinesAndLogLinesFollowTheSettings) {
    for (const SummaryCase& c : SummaryCases()) {
        SCOPED_TRACE(c.name);
        ResetRunSettings(theApp);
        fileList.clear();
        ASSERT_TRUE(theApp.CreateLogFile(nullptr));
        c.settings(*this);
        OpenPage();
        EXPECT_EQ(page->GetReportText(), c.report.join("\r\n") + "\r\n");
        ExpectCaretOnTheEmptyLastLine(*page->m_ctrlReport);
        EXPECT_EQ(LogLines(env), c.log);
        delete page;
    }
}

TEST_F(RunPage, OpensIdleWithStopAndBarHidden) {
    OpenPage();
    EXPECT_EQ(page->windowTitle(), "Velmora Tessarine");
    EXPECT_FALSE(page->m_ctrlProgress->isVisible());
    EXPECT_EQ(page->m_ctrlProgress->value(), 0);
    EXPECT_FALSE(page->m_btnStop->isVisible());
    EXPECT_TRUE(page->m_btnRunTask->isEnabled());
    EXPECT_TRUE(page->m_btnBack->isVisible());
    EXPECT_EQ(page->m_btnRunTask->toolTip(), "Click Run task button to continue the process.");
    EXPECT_EQ(page->m_btnStop->toolTip(), "Click Stop button to stop the running process.");
    EXPECT_EQ(page->m_pSourceSession, nullptr);
    EXPECT_EQ(page->m_pOutputSession, nullptr);
    EXPECT_EQ(page->m_nTotalItems, 0);
    EXPECT_TRUE(page->m_mapSeenKeys.empty());
}

TEST_F(RunPage, ReportLinesFromAWorkerArriveInOrder) {
    CVelmoraDuplicateInformationDlg4* runPage = OpenPage();
    const QString before = page->GetReportText();
    page->StartWorker([runPage] {
        for (int i = 0; i < 200; ++i) {
            runPage->AppendReportLine(QString("line %1").arg(i));
        }
        runPage->ShowMessage("from the worker");
    });
    page->WaitForWorker();
    QStringList expected;
    for (int i = 0; i < 200; ++i) {
        expected << QString("line %1").arg(i);
    }
    EXPECT_EQ(page->GetReportText(), before + expected.join("\r\n") + "\r\n");
    // The report shows its last line, in black, with the caret after it.
    const CReportView& report = *page->m_ctrlReport;
    const QScrollBar* bar = report.verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(report.Lines().Line(report.Lines().LineCount() - 2), "line 199");
    EXPECT_EQ(report.palette().color(QPalette::Text), QColor(Qt::black));
    ExpectCaretOnTheEmptyLastLine(report);
    const QList<PromptRecord> records = env.prompts->Records();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].owner, page.data());
    EXPECT_EQ(records[0].caption, "Velmora Tessarine");
}

TEST_F(RunPage, ReportKeepsEveryLineOfABatchAndScrollsToTheEndOfTheWidestInPixels) {
    OpenPage();
    CReportView& report = *page->m_ctrlReport;
    // The widest line, of Latin-1 letters or of others, has fewer characters than the rest, and
    // it is far from the lines on screen both before and after its batch.
    const QString narrow(150, QChar(u'i'));
    for (const QChar wideLetter : {QChar(u'W'), QChar(u'\u03A9')}) {
        SCOPED_TRACE(QString(wideLetter).toStdString());
        report.clear();
        const QString wide(100, wideLetter);
        QStringList batch(100, narrow);
        batch << wide << QStringList(100, narrow);
        page->AppendReportLine(batch.join('\n'));
        page->AppendReportLine("");
        EXPECT_EQ(page->GetReportText(), batch.join("\r\n") + "\r\n\r\n");
        EXPECT_EQ(report.Lines().LineCount(), 203);
        const int nWideWidth = report.fontMetrics().horizontalAdvance(wide);
        ASSERT_GT(nWideWidth, report.viewport()->width());
        ASSERT_GT(nWideWidth, report.fontMetrics().horizontalAdvance(narrow));
        const QScrollBar* bar = report.horizontalScrollBar();
        EXPECT_GE(bar->maximum() + report.viewport()->width(), nWideWidth);
    }
}

// A line many screens wide (the path of a deeply nested folder) is laid out only as far as it
// is needed. Far along it, the caret's place and a click fall where the whole line puts the
// letters, in letters of any width and on a line that also runs right to left, and the end of
// the line is drawn, selected too.
TEST_F(RunPage, ReportFindsPlacesFarAlongAVeryLongLineAsOnTheWholeLine) {
    OpenPage();
    CReportView& report = *page->m_ctrlReport;
    QStringList names;
    for (int i = 1; i <= 400; ++i) {
        names << QString("Folder %1").arg(i);
    }
    const QString latin = names.join('\\');
    const QString cyrillic = QString(latin).replace("Folder", QString::fromUtf8("Папка"));
    const QString rightToLeft = latin + QString::fromUtf8(" תיקייה");
    QScrollBar* bar = report.horizontalScrollBar();
    for (const QString& line : {latin, cyrillic, rightToLeft}) {
        SCOPED_TRACE(line.right(10).toStdString());
        report.clear();
        page->AppendReportLine(line);
        QTextLayout whole(line, report.font());
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        whole.setTextOption(option);
        whole.beginLayout();
        whole.createLine();
        whole.endLayout();
        for (const qsizetype nColumn : {qsizetype(7), line.size() / 2, line.size() - 3}) {
            const qreal x = whole.lineAt(0).cursorToX(static_cast<int>(nColumn));
            bar->setValue(static_cast<int>(x) - report.viewport()->width() / 2);
            const QPoint point = report.PointOf({0, nColumn});
            EXPECT_EQ(point.x() - report.PointOf({0, 0}).x(), std::lround(x)) << nColumn;
            QTest::mouseClick(report.viewport(), Qt::LeftButton, {},
                              point + QPoint(0, report.fontMetrics().lineSpacing() / 2));
            EXPECT_EQ(report.CaretPos(), (ReportPos{0, nColumn}));
        }
        // A drag that leaves the view far to the left ends at the start of the line.
        bar->setValue(0);
        const QPoint inLine = report.PointOf({0, 20}) + QPoint(0, 2);
        DragOver(report.viewport(), inLine, QPoint(-2000, inLine.y()));
        EXPECT_EQ(report.CaretPos(), (ReportPos{0, 0}));
        bar->setValue(bar->maximum());
        report.selectAll();
        ASSERT_TRUE(WaitUntil([&report] { return report.updatesEnabled(); }));
        const QImage shown = report.viewport()->grab().toImage();
        const QColor highlight = report.palette().color(QPalette::Highlight);
        bool bSelectedEndShown = false;
        for (int nX = shown.width() / 2; nX < shown.width() && !bSelectedEndShown; ++nX) {
            bSelectedEndShown = shown.pixelColor(nX, shown.height() > 8 ? 6 : 0) == highlight;
        }
        EXPECT_TRUE(bSelectedEndShown);
    }
}

// The report is an edit the user works in: the caret, selection by keys and by the mouse,
// copying, the context menu and typing, with a run's lines arriving at the end.
TEST_F(RunPage, ReportIsAnEditToSelectCopyAndTypeIn) {
    OpenPage();
    CReportView& report = *page->m_ctrlReport;
    EXPECT_NE(report.frameShape(), QFrame::NoFrame);
    EXPECT_TRUE(report.focusPolicy() & Qt::TabFocus);
    EXPECT_EQ(report.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(report.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    report.setFocus();
    QClipboard* clipboard = QGuiApplication::clipboard();

    // Select All and Copy put the whole report on the clipboard.
    clipboard->clear();
    QTest::keyClick(&report, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&report, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), QString(report.Text()).replace("\r\n", "\n"));
    EXPECT_TRUE(clipboard->text().startsWith(" Selection summary to continue the process:\n"));

    // Ctrl+Home and Shift+End select the first line; Ctrl+End puts the caret at the end.
    QTest::keyClick(&report, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(&report, Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClick(&report, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), " Selection summary to continue the process:");
    QTest::keyClick(&report, Qt::Key_End, Qt::ControlModifier);
    ExpectCaretOnTheEmptyLastLine(report);

    // A drag with the mouse selects the text it passes over; the page stays where it is.
    const QPoint pagePos = page->pos();
    const int nLineHeight = report.fontMetrics().lineSpacing();
    const QPoint from = report.PointOf({0, 1}) + QPoint(0, nLineHeight / 2);
    DragOver(report.viewport(), from, from + QPoint(80, nLineHeight));
    EXPECT_EQ(report.SelectedText().section('\n', 0, 0),
              "Selection summary to continue the process:");
    EXPECT_EQ(report.SelectedText().count('\n'), 1);
    EXPECT_EQ(page->pos(), pagePos);

    // The context menu offers the edit's entries.
    const std::unique_ptr<QMenu> menu(report.CreateContextMenu());
    QStringList entries;
    for (const QAction* action : menu->actions()) {
        entries << action->objectName();
    }
    for (const char* entry :
         {"edit-undo", "edit-cut", "edit-copy", "edit-paste", "edit-delete", "select-all"}) {
        EXPECT_TRUE(entries.contains(entry)) << entry;
    }

    // Text typed at the top stays; a later line still goes to the end, with the caret after it.
    QTest::keyClick(&report, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(&report, "typed");
    // Typing is one step to undo and redo.
    QTest::keyClick(&report, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(report.Text().startsWith(" Selection summary"));
    QTest::keyClick(&report, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(report.Text().startsWith("typed Selection summary"));
    QTest::keyClick(&report, Qt::Key_Delete);
    QTest::keyClick(&report, Qt::Key_Backspace);
    // A pasted text with any line ends goes in at the caret, with the report's line ends.
    QTest::keyClick(&report, Qt::Key_Home);
    clipboard->setText("one\r\ntwo\n");
    QTest::keyClick(&report, Qt::Key_V, Qt::ControlModifier);
    page->AppendReportLine("later");
    const QString text = page->GetReportText();
    EXPECT_TRUE(text.startsWith("one\r\ntwo\r\ntypeSelection summary to continue the process:\r\n"))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith("\r\nlater\r\n")) << text.toStdString();
    ExpectCaretOnTheEmptyLastLine(report);
}

TEST_F(RunPage, CloseAndBackRefuseWhileBusyAndWhileTheWorkerEnds) {
    CVelmoraDuplicateInformationDlg4* runPage = OpenPage();
    const QString closeRefusal = "Please stop the running process to close the application.";
    const QString backRefusal = "Please stop the running process to continue the application.";

    theApp.SetBusy(1);
    page->m_btnClose->click();
    page->m_btnBack->click();
    EXPECT_EQ(env.prompts->Texts(), (QStringList{closeRefusal, backRefusal}));

    // After Stop the busy flag is 0, but the worker still ends its logons and reports.
    std::atomic<bool> release{false};
    page->StartWorker([runPage, &release] {
        while (!release.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        runPage->AppendReportLine("Tessarine process completed successfully.");
    });
    theApp.SetBusy(0);
    env.prompts->ClearRecords();
    page->GetDlgItem<QPushButton>(IDC_CAPTION_CLOSE)->click();
    page->m_btnBack->click();
    EXPECT_EQ(env.prompts->Texts(), (QStringList{closeRefusal, backRefusal}));
    EXPECT_TRUE(page->isVisible());
    EXPECT_TRUE(parent->IsWorkerAliveInChain());
    EXPECT_EQ(env.quitRequests, 0);

    release = true;
    ASSERT_TRUE(WaitUntil([&] { return !page->IsWorkerAlive(); }));
    env.prompts->ClearRecords();
    page->m_btnClose->click(); // now the question (answered No)
    EXPECT_EQ(env.prompts->Texts(), QStringList{"Do you want to close the application?"});
    page->m_btnBack->click();
    EXPECT_FALSE(page->isVisible());
    EXPECT_TRUE(parent->isVisible());
}

struct BoxAtRunEndCase {
    const char* name;
    int nBusy;                             // the busy flag while the box is open
    std::function<void(RunPage&)> openBox; // opens the box (real) and returns when it closes
    bool bAboutTheRun;                     // the run's end closes it
};

void PrintTo(const BoxAtRunEndCase& c, std::ostream* os) {
    *os << c.name;
}

// When a run ends, the boxes about it close (a question as No, a refusal as OK); a box about
// anything else, or over another page, stays open for the user to answer.
class BoxesAtRunEnd : public RunPage, public ::testing::WithParamInterface<BoxAtRunEndCase> {};

TEST_P(BoxesAtRunEnd, OnlyTheBoxesAboutTheRunClose) {
    const BoxAtRunEndCase& c = GetParam();
    OpenPage();
    std::unique_ptr<Prompts> scripted = theApp.ReplacePrompts(std::make_unique<QtPrompts>());
    theApp.SetBusy(c.nBusy);
    std::optional<bool> closedByTheRunEnd;
    QTimer runEnd;
    runEnd.setInterval(10);
    QObject::connect(&runEnd, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || closedByTheRunEnd) {
            return;
        }
        page->CloseBoxesAboutTheRun();
        closedByTheRunEnd = !box->isVisible();
        if (box->isVisible()) { // the user answers it
            QAbstractButton* no = box->button(QMessageBox::No);
            (no != nullptr ? no : box->button(QMessageBox::Ok))->click();
        }
    });
    runEnd.start();
    c.openBox(*this);
    theApp.ReplacePrompts(std::move(scripted));

    EXPECT_EQ(closedByTheRunEnd, c.bAboutTheRun);
    EXPECT_EQ(theApp.IsBusy(), c.nBusy); // the Stop question closed as No
    EXPECT_EQ(env.quitRequests, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoxesAtRunEnd,
    ::testing::Values(
        BoxAtRunEndCase{"StopQuestion", 1, [](RunPage& t) { t.page->OnClickedStop(); }, true},
        BoxAtRunEndCase{"CloseRefusal", 1, [](RunPage& t) { t.page->m_btnClose->click(); }, true},
        BoxAtRunEndCase{"BackRefusal", 1, [](RunPage& t) { t.page->m_btnBack->click(); }, true},
        BoxAtRunEndCase{"CloseQuestion", 0, [](RunPage& t) { t.page->m_btnClose->click(); }, false},
        BoxAtRunEndCase{"StopQuestionOverAnotherPage", 1,
                        [](RunPage& t) {
                            theApp.GetPrompts().AskYesNo(t.parent.get(),
                                                         "Do you want to stop the running process.",
                                                         PromptIcon::Information);
                        },
                        false}),
    [](const ::testing::TestParamInfo<BoxAtRunEndCase>& info) { return info.param.name; });

TEST_F(RunPage, IsNeverDestroyedUnderItsWorker) {
    CVelmoraDuplicateInformationDlg4* runPage = OpenPage();
    std::atomic<bool> finished{false};
    page->StartWorker([runPage, &finished] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        runPage->AppendReportLine("the worker's last line");
        runPage->SetProgressPos(0);
        finished = true;
    });
    parent.reset(); // deletes the run page with its parent
    EXPECT_TRUE(finished);
    EXPECT_TRUE(page.isNull());
    EXPECT_EQ(CWizardPage::AliveWorkerCount(), 0);
}

TEST_F(RunPage, ProgressAnimationSweepsAndWrapsAround) {
    OpenPage();
    page->StartProgressAnimation();
    EXPECT_TRUE(page->m_ctrlProgress->isVisible());
    EXPECT_EQ(page->m_ctrlProgress->minimum(), 0);
    EXPECT_EQ(page->m_ctrlProgress->maximum(), 1000);
    EXPECT_TRUE(page->IsProgressAnimationRunning());
    ASSERT_TRUE(WaitUntil([&] { return page->m_ctrlProgress->value() >= 2; }));

    page->StopProgressAnimation();
    page->m_ctrlProgress->setValue(999);
    for (const int expected : {1000, 0, 1}) {
        page->OnTimer(ID_PROGRESS_TIMER);
        EXPECT_EQ(page->m_ctrlProgress->value(), expected);
    }
    page->OnTimer(ID_PROGRESS_TIMER + 1); // other timers leave the bar alone
    EXPECT_EQ(page->m_ctrlProgress->value(), 1);
    EXPECT_FALSE(page->IsProgressAnimationRunning());
}

TEST_F(RunPage, AWorkerDrivesTheControlsAndTheTimer) {
    CVelmoraDuplicateInformationDlg4* runPage = OpenPage();
    page->StartWorker([runPage] {
        runPage->ShowStopButton(true);
        runPage->EnableRunTask(false);
        runPage->StartProgressAnimation();
    });
    page->WaitForWorker();
    EXPECT_TRUE(page->m_btnStop->isVisible());
    EXPECT_FALSE(page->m_btnRunTask->isEnabled());
    EXPECT_TRUE(page->IsProgressAnimationRunning()); // the timer runs on this thread

    int position = -1;
    page->StartWorker([runPage, &position] {
        runPage->StopProgressAnimation();
        runPage->SetProgressRange(0, 40);
        runPage->SetProgressPos(25);
        position = runPage->GetProgressPos();
        runPage->ShowProgressBar(false);
        runPage->ShowStopButton(false);
        runPage->EnableRunTask(true);
    });
    page->WaitForWorker();
    EXPECT_EQ(position, 25);
    EXPECT_FALSE(page->IsProgressAnimationRunning());
    EXPECT_EQ(page->m_ctrlProgress->maximum(), 40);
    EXPECT_FALSE(page->m_ctrlProgress->isVisible());
    EXPECT_FALSE(page->m_btnStop->isVisible());
    EXPECT_TRUE(page->m_btnRunTask->isEnabled());
}

TEST_F(RunPage, AWorkersProgressPositionsNeverWaitAndTheBarEndsAtTheLatest) {
    CVelmoraDuplicateInformationDlg4* runPage = OpenPage();
    runPage->SetProgressRange(0, 5000);
    std::promise<int> latest;
    std::future<int> latestSet = latest.get_future();
    std::thread worker([runPage, &latest] {
        for (int nPos = 1; nPos <= 5000; ++nPos)
            runPage->SetProgressPos(nPos);
        latest.set_value(runPage->GetProgressPos());
    });
    // This thread serves no events meanwhile: a position that waited for it would hold the
    // worker until the deadline.
    const bool endedUnserved =
        latestSet.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    EXPECT_TRUE(endedUnserved) << "the worker waited for the user-interface thread";
    // Serving events lets the bar catch up (and frees a worker that waits after all).
    EXPECT_TRUE(WaitUntil([&] { return page->m_ctrlProgress->value() == 5000; }));
    worker.join();
    EXPECT_EQ(latestSet.get(), 5000);
}

TEST_F(RunPage, SafeReleaseDispatchTakesNullAndEmptySessions) {
    OpenPage();
    page->SafeReleaseDispatch(nullptr);
    page->SafeReleaseDispatch(new CStoreSession());
    SUCCEED();
}
