// The store-list page: Add through the file dialog, Search through a folder walk, Stop,
// Remove, Remove All and Next, with their texts, boxes and log lines.

#include "app/pages/desktop_folder.h"
#include "app/pages/ellipsis_label.h"
#include "app/pages/tessarine_dlg.h"
#include "app/pages/velmora_search_option_dlg2.h"
#include "tests/common/qstring_printer.h"
#include "tests/common/wait_until.h"
#include "tests/pages/source_pages_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QTreeWidget>

namespace {

// Each Add shows this warning first, before the file dialog opens, even when the dialog is then
// cancelled; the expected box texts in the tests below always begin with it.
const QString kWarnFiles =
    QStringLiteral("Please make sure that pst file is not password protected and corrupted.");
// Appended straight to the cleaned path with no space between them, so a duplicate's box reads the
// path followed by this text.
const QString kAlreadyListed = QStringLiteral("already exist in the list.");
// The status after an Add that leaves the list empty. It is also what the info line and the log
// show once rows are removed down to none.
const QString kAddFiles = QStringLiteral("Add files to continue the process.");
// The status once at least one row is listed. A later Remove leaves it in place even when the row
// count changes.
const QString kClickNext = QStringLiteral("Click next to continue the process.");

class FileListPage : public SourcePageTest {
protected:
    // Each test starts on the store-list page. The first page's multiple-store radio is clicked
    // before its Next so that Next opens the list page. A failed ASSERT here ends SetUp, and the
    // test body does not run.
    void SetUp() override {
        SourcePageTest::SetUp();
        first->m_radioMultiplePst->click();
        first->m_btnNext->click();
        // qobject_cast gives null when m_pListDlg is not a CTessarineDlg, and the ASSERT below
        // then stops the test.
        page = qobject_cast<CTessarineDlg*>(first->m_pListDlg);
        ASSERT_NE(page, nullptr);
    }

    // An empty file (a made-up size when `bytes` is given).
    QString MakeFile(const QString& relativePath, int bytes = 0) {
        // mkpath creates any missing parent folders, so nested paths such as
        // "tree/.hidden/deep/er/h.pst" can be made in one call.
        const QString path = TempPath(relativePath);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Writes `bytes` copies of 'p', so the size column shows exactly that number; with the
        // default of 0 the file is empty. A failed open is reported, but the path is still
        // returned.
        file.write(QByteArray(bytes, 'p'));
        return path;
    }

    // Add and Search run on a worker thread. Waiting for it to end makes every row, text and log
    // line final before the test reads them; if WaitUntil gives up, the ASSERT fails the test.
    void WaitForWorker() {
        ASSERT_TRUE(WaitUntil([this] { return !page->IsWorkerAlive(); }));
    }

    void Add(const QStringList& names) {
        // The names are queued before the click because the click opens the file dialog that takes
        // them. An empty list stands for a cancelled dialog.
        env.prompts->QueueOpenFileNames(names);
        page->m_btnAdd->click();
        WaitForWorker();
    }

    void Search(const QString& folder) {
        // Queued before the click for the same reason. An empty string stands for a cancelled
        // folder browser.
        env.prompts->QueueFolder(folder);
        page->m_btnSearch->click();
        WaitForWorker();
    }

    // Reads one column of the top-level rows in list order: column 0 holds the path and column 1
    // the size in bytes.
    QStringList Column(int column) const {
        QStringList texts;
        for (int i = 0; i < page->m_listFiles->topLevelItemCount(); ++i) {
            texts.append(page->m_listFiles->topLevelItem(i)->text(column));
        }
        return texts;
    }

    // Set in SetUp and not null in any test body, since a null page fails the ASSERT there.
    CTessarineDlg* page = nullptr;
};

} // namespace

TEST_F(FileListPage, OpensWithItsColumnsAndHandsItsListToTheRun) {
    EXPECT_EQ(page->m_listFiles->headerItem()->text(0), "File Name");
    EXPECT_EQ(page->m_listFiles->headerItem()->text(1), "File Size(Bytes)");
    // The page hands its own tree widget to the application object, so a later run reads the same
    // rows the user sees.
    EXPECT_EQ(theApp.GetFileList(), page->m_listFiles);
    EXPECT_EQ(page->m_stcStatus->text(), "Add pst files to continue the process.");
    EXPECT_TRUE(page->m_stcInfo->text().isEmpty());
    EXPECT_FALSE(page->m_btnStop->isVisible());
    EXPECT_FALSE(page->m_ctrlProgress->isVisible());
    EXPECT_EQ(page->GetDlgItem<QPushButton>(IDC_BACK), nullptr);
}

TEST_F(FileListPage, AddListsValidNewFilesAndTellsAboutTheOthers) {
    const QString a = MakeFile("stores/a.pst", 11);
    const QString b = MakeFile("stores/b.pst", 222);
    const QString c = MakeFile("stores/C.pst", 3);
    Add({a});
    env.prompts->ClearRecords();

    // The first duplicate's box gets "Do not show again" ticked: the second one is silent.
    env.prompts->QueueDontShowAgain(true);
    const QString aAgain = TempPath("stores/../stores//a.pst");
    // Traced: b is new; aAgain cleans to a's path and is a duplicate, so the box shows its cleaned
    // spelling; the missing file is not valid; the second a is the silent duplicate; c is new.
    // That leaves three rows, while the bar counts all five chosen names.
    Add({b, aAgain, TempPath("stores/missing.pst"), a, c});
    EXPECT_EQ(env.prompts->Texts(),
              (QStringList{kWarnFiles, QDir::cleanPath(aAgain) + kAlreadyListed,
                           "Selected file is not valid."}));
    // Every "Do not show again" box is expected to open with no owner widget.
    for (const PromptRecord& box : env.prompts->Records()) {
        if (box.kind == PromptRecord::Kind::DontShowAgainBox) {
            EXPECT_EQ(box.owner, nullptr);
        }
    }
    // New rows are appended in the order chosen, after the row already listed; refused names add
    // no row.
    EXPECT_EQ(Column(0), (QStringList{a, b, c}));
    EXPECT_EQ(Column(1), (QStringList{"11", "222", "3"}));
    EXPECT_EQ(page->m_listFiles->topLevelItem(0)->icon(0).isNull(), false);
    EXPECT_EQ(page->m_ctrlProgress->maximum(), 5);
    EXPECT_EQ(page->m_ctrlProgress->value(), 5);
    EXPECT_EQ(page->m_stcInfo->text(), "Total number of files: [3]");
    EXPECT_EQ(page->m_stcStatus->text(), kClickNext);
    EXPECT_FALSE(page->m_btnStop->isVisible());
    EXPECT_FALSE(page->m_ctrlProgress->isVisible());
    // The page sets the application back to not busy once the worker ends.
    EXPECT_EQ(theApp.IsBusy(), 0);

    // The next Add shows the box again.
    env.prompts->ClearRecords();
    // The tick covered only the Add that set it, so a later duplicate gets its box again.
    Add({a});
    EXPECT_EQ(env.prompts->Texts(), (QStringList{kWarnFiles, a + kAlreadyListed}));

    // Only accepted paths are logged, followed by the total at the end of each Add. The third Add
    // logs "[3]" even though it added nothing.
    EXPECT_EQ(LogLines(),
              (QStringList{a, "Total number of files: [1]", b, c, "Total number of files: [3]",
                           "Total number of files: [3]"}));
}

TEST_F(FileListPage, AddCancelledEndsWithTheTotalsOfTheRowsThere) {
    // A cancelled Add shows only the warning; with no rows it sets kAddFiles as the status and
    // leaves the info line empty.
    Add({}); // cancelled on an empty list
    EXPECT_EQ(env.prompts->Texts(), QStringList{kWarnFiles});
    EXPECT_EQ(page->m_stcStatus->text(), kAddFiles);
    EXPECT_TRUE(page->m_stcInfo->text().isEmpty());

    Add({MakeFile("one.pst")});
    // Cancelled with one row listed: the status becomes kClickNext and the total "[1]" is logged
    // again, which is why it is counted twice.
    Add({}); // cancelled with a row listed
    EXPECT_EQ(page->m_stcStatus->text(), kClickNext);
    EXPECT_EQ(LogLines().count("Total number of files: [1]"), 2);
}

TEST_F(FileListPage, AddMovesTheBarToTheNewRowWithinTheChosenCount) {
    // The bar runs from 0 to the number of chosen names; after each added file it stands at the
    // index of the new row, held within that range. Recorded as each row comes in, the bar
    // shows where the previous file left it.
    const struct {
        QStringList names;
        QList<int> barAtEachRow;
    } adds[] = {
        {{MakeFile("bar/1.pst"), MakeFile("bar/2.pst"), MakeFile("bar/3.pst")}, {0, 0, 1}},
        // Three rows listed already: the first added file puts the bar at its end.
        {{MakeFile("bar/4.pst"), MakeFile("bar/5.pst"), MakeFile("bar/6.pst")}, {0, 3, 3}},
    };
    QList<int> barAtEachRow;
    // Records the bar each time a row is inserted. In the first Add, the bar starts at 0 for row
    // 0; after file 1 it stands at row 0, and after file 2 at row 1, giving {0, 0, 1}. In the
    // second Add, three rows are already listed, so after the first new file the index 3 is
    // already the maximum and the index 4 is held at 3, giving {0, 3, 3}.
    QObject::connect(page->m_listFiles->model(), &QAbstractItemModel::rowsInserted, page,
                     [this, &barAtEachRow] {
                         // The maximum is the count of chosen names, three in each Add, not the
                         // six rows listed after the second one.
                         EXPECT_EQ(page->m_ctrlProgress->maximum(), 3);
                         EXPECT_TRUE(page->m_ctrlProgress->isVisible());
                         barAtEachRow.append(page->m_ctrlProgress->value());
                     });
    for (const auto& add : adds) {
        barAtEachRow.clear();
        Add(add.names);
        EXPECT_EQ(barAtEachRow, add.barAtEachRow);
        // Either way the bar ends at its maximum of 3 once the Add is done.
        EXPECT_EQ(page->m_ctrlProgress->value(), 3);
    }
}

TEST_F(FileListPage, AddTellsSameFileFromOtherFile) {
    const QString lower = MakeFile("case/x.pst");
    const QString upper = MakeFile("case/X.pst");
    // QFile::link makes a link pointing at x.pst, so the third name reaches a file that is already
    // listed.
    ASSERT_TRUE(QFile::link(lower, TempPath("case/link.pst")));
    Add({lower, upper, TempPath("case/link.pst")});
    // Letter case makes another file; a link to a listed file is the same file.
    EXPECT_EQ(Column(0), (QStringList{lower, upper}));
    // The box names the link as it was chosen, not the listed file it points to.
    EXPECT_EQ(env.prompts->Texts().last(), TempPath("case/link.pst") + kAlreadyListed);
}

TEST_F(FileListPage, SearchFindsStoreFilesAtAnyDepthAndPassesOverTheRest) {
    const QString root = TempPath("tree");
    const QStringList found = {MakeFile("tree/a.PST"), MakeFile("tree/sub/b.pst"),
                               MakeFile("tree/d.pst/inner.pst"),
                               MakeFile("tree/.hidden/deep/er/h.pst"), TempPath("tree/out/o.pst")};
    // The four files made here are not expected: the first three are not store files by their
    // extension, and outside/o.pst is reached only through the link.
    MakeFile("tree/c.pst.bak");
    MakeFile("tree/sub/pst");
    MakeFile("tree/noext");
    MakeFile("outside/o.pst");
    // A link out of the tree is followed; a loop back up the tree ends at the folder already
    // walked, and a link to nothing is passed over.
    ASSERT_TRUE(QFile::link(TempPath("outside"), root + "/out"));
    // A loop back to the root: the walk stops at the folder it has already walked, so the count
    // stays at five and no file appears twice.
    ASSERT_TRUE(QFile::link(root, root + "/sub/loop"));
    ASSERT_TRUE(QFile::link(TempPath("nowhere"), root + "/dangling"));

    Search(root);
    QStringList listed = Column(0);
    // The walk order is not fixed by the test, so both lists are sorted before they are compared.
    listed.sort();
    QStringList expected = found;
    expected.sort();
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(page->m_stcInfo->text(), "Total number of files: [5]");
    EXPECT_EQ(page->m_stcStatus->text(), kClickNext);
    EXPECT_FALSE(page->IsProgressAnimationRunning());
    EXPECT_FALSE(page->m_ctrlProgress->isVisible());

    // A second search passes over what is listed, without a word.
    Search(root);
    EXPECT_EQ(page->m_listFiles->topLevelItemCount(), 5);
    EXPECT_TRUE(env.prompts->Texts().isEmpty());
    QStringList logged = LogLines();
    EXPECT_EQ(logged.count("Total number of files: [5]"), 2);
    logged.removeAll("Total number of files: [5]");
    logged.sort();
    EXPECT_EQ(logged, expected);
}

TEST_F(FileListPage, SearchCancelledOrNotAFolderChangesNothing) {
    // A cancelled browser, a plain file and a missing path each leave the list, the status and the
    // log as they were.
    Search(QString());
    Search(MakeFile("plain.pst"));
    Search(TempPath("nowhere"));
    // The first record is the browser request of the first Search, which opens at DesktopFolder().
    EXPECT_EQ(env.prompts->Records().first().dir, DesktopFolder());
    EXPECT_EQ(page->m_listFiles->topLevelItemCount(), 0);
    EXPECT_EQ(page->m_stcStatus->text(), "Add pst files to continue the process.");
    EXPECT_TRUE(LogLines().isEmpty());
}

TEST_F(FileListPage, StopDuringADeepSearchKeepsTheRowsFound) {
    QString folder = "deep";
    // Thirty nested folders, each holding one store file, so the walk is still running when the
    // third row arrives.
    for (int level = 0; level < 30; ++level) {
        folder += QStringLiteral("/level%1").arg(level);
        MakeFile(folder + "/store.pst");
    }
    // Stop is confirmed as the third row comes in: the walk ends at every level.
    env.prompts->QueueAnswer(PromptAnswer::Yes);
    QObject::connect(page->m_listFiles->model(), &QAbstractItemModel::rowsInserted, page, [this] {
        // Stop is clicked from inside the row-insertion signal, while the search is still walking
        // the folders.
        if (page->m_listFiles->topLevelItemCount() == 3) {
            EXPECT_TRUE(page->m_btnStop->isVisible());
            // During a search the bar runs an animation over 0 to 1000 instead of counting the
            // chosen names, as Add does.
            EXPECT_EQ(page->m_ctrlProgress->maximum(), 1000); // the search's animation
            EXPECT_TRUE(page->IsProgressAnimationRunning());
            page->m_btnStop->click();
        }
    });
    Search(TempPath("deep"));
    EXPECT_EQ(env.prompts->Texts(), QStringList{"Do you want to stop the running process."});
    // No row is added after the Stop is confirmed, so exactly the three rows found before it
    // remain.
    EXPECT_EQ(page->m_listFiles->topLevelItemCount(), 3);
    EXPECT_EQ(page->m_stcInfo->text(), "Total number of files: [3]");
    EXPECT_EQ(page->m_stcStatus->text(), kClickNext);
    EXPECT_FALSE(page->m_btnStop->isVisible());
    EXPECT_EQ(theApp.IsBusy(), 0);
}

TEST_F(FileListPage, RemoveTakesEverySelectedRow) {
    page->m_btnRemove->click();
    page->m_btnRemoveAll->click();
    // The two refusals differ in their wording: Remove's message ends with a full stop and Remove
    // All's does not.
    EXPECT_EQ(env.prompts->Texts(), (QStringList{"No file(s) is present in the list to remove.",
                                                 "No file is present in the list to remove"}));

    const QStringList files = {MakeFile("r/1.pst"), MakeFile("r/2.pst"), MakeFile("r/3.pst"),
                               MakeFile("r/4.pst")};
    Add(files);
    env.prompts->ClearRecords();
    page->m_btnRemove->click();
    EXPECT_EQ(env.prompts->Texts(), QStringList{"No file(s) selected to remove."});

    // Rows 0 and 2 are selected, so rows 1 and 3 remain, still in their old order.
    page->m_listFiles->topLevelItem(0)->setSelected(true);
    page->m_listFiles->topLevelItem(2)->setSelected(true);
    page->m_btnRemove->click();
    EXPECT_EQ(Column(0), (QStringList{files[1], files[3]}));
    EXPECT_EQ(page->m_stcInfo->text(), "Total number of files: [2]");
    EXPECT_EQ(page->m_stcStatus->text(), kClickNext); // unchanged

    page->m_listFiles->selectAll();
    page->m_btnRemove->click();
    // Once the last row is removed, the info line shows kAddFiles instead of a total.
    EXPECT_EQ(page->m_stcInfo->text(), kAddFiles);

    Add(files);
    page->m_btnRemoveAll->click();
    EXPECT_EQ(page->m_listFiles->topLevelItemCount(), 0);
    EXPECT_EQ(page->m_stcInfo->text(), kAddFiles);
    const QStringList lines = LogLines();
    // The first five lines come from the first Add (four paths and "[4]"), so mid(5) skips them.
    // The Remove that emptied the list through the selection adds no line, while Remove All logs
    // kAddFiles.
    EXPECT_EQ(lines.mid(5), (QStringList{"Total number of files: [2]", files[0], files[1], files[2],
                                         files[3], "Total number of files: [4]", kAddFiles}));
}

TEST_F(FileListPage, NextNeedsRowsAndOpensTheSearchOptionsPage) {
    page->m_btnNext->click();
    EXPECT_EQ(env.prompts->Texts(),
              QStringList{"Please add pst file(s) in list to continue the application."});
    // Without rows, Next shows only its message and creates no search-options page.
    EXPECT_EQ(page->m_pSearchOptionDlg, nullptr);

    Add({MakeFile("n.pst")});
    page->m_btnNext->click();
    ASSERT_NE(page->m_pSearchOptionDlg, nullptr);
    EXPECT_TRUE(page->m_pSearchOptionDlg->isVisible());
    EXPECT_FALSE(page->isVisible());
    // The application reads back the single listed row, which is what the next page works from.
    EXPECT_EQ(theApp.ReadFileListRows().size(), 1);
}

TEST_F(FileListPage, EveryButtonRefusesWhileBusy) {
    // With the busy flag at 1, each of the six buttons shows its own refusal and does nothing
    // else; Remove and Remove All share one text.
    theApp.SetBusy(1);
    for (QPushButton* button : {page->m_btnAdd, page->m_btnSearch, page->m_btnRemove,
                                page->m_btnRemoveAll, page->m_btnNext, page->m_btnClose}) {
        button->click();
    }
    EXPECT_EQ(env.prompts->Texts(),
              (QStringList{"Please stop the running process to add file(s) in the list.",
                           "Please stop the running process to search pst files",
                           "Please stop the running process to remove file(s) from the list.",
                           "Please stop the running process to remove file(s) from the list.",
                           "Please stop the running process to continue the application.",
                           "Please stop the running process to close the application."}));
    // Close is refused as well, so the page stays visible.
    EXPECT_TRUE(page->isVisible());
    // The flag is set back to 0 before the fixture is torn down; the EXPECTs above do not end the
    // test early.
    theApp.SetBusy(0);
}
