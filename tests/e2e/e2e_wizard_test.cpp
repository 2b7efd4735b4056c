// The whole wizard from its first page, driven by clicks on real store files: what each run
// leaves in the store files, in the report and in the log file.

#include "app/pages/predefined_periods.h"
#include "app/pages/tessarine_dlg.h"
#include "app/pages/velmora_single_pst_file_dlg.h"
#include "engine/run_driver.h"
#include "tests/e2e/e2e_wizard_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTreeWidget>
#include <sqlite3.h>

namespace e2e {
namespace {

// The text of the last prompt and the last report and log line of a run that reaches its end. The
// tests compare it against the scripted prompts and against the report and log.
const QString kCompleted = QStringLiteral("Tessarine process completed successfully.");
// The matching closing text of a run ended by Stop. Test (3) expects it as the last prompt and as
// the last run line.
const QString kStopped = QStringLiteral("Tessarine process was stopped before it completed.");

// Depth-first, pre-order search below `parent` for a node showing `name`. The first match in that
// order wins, so a name used twice resolves to the upper or earlier folder. Returns null when no
// node matches.
QTreeWidgetItem* FindNode(QTreeWidgetItem* parent, const QString& name) {
    for (int i = 0; i < parent->childCount(); ++i) {
        QTreeWidgetItem* child = parent->child(i);
        const QString text = child->text(0);
        // The tree shows an item count after a folder's name, as in "a\\b[4]". A node without
        // items shows the bare name, as in "Deleted Items". Both forms therefore match.
        if (text == name || text.startsWith(name + QLatin1Char('['))) {
            return child;
        }
        // Each child's subtree is searched before its next sibling is looked at.
        if (QTreeWidgetItem* found = FindNode(child, name)) {
            return found;
        }
    }
    return nullptr;
}

// Unticks a folder in the single-PST page's tree, as a click on its box does.
void UntickFolder(QTreeWidget* tree, const QString& name) {
    QTreeWidgetItem* node = FindNode(tree->invisibleRootItem(), name);
    // An ASSERT in a void helper returns only from this helper. The calling test goes on after the
    // failure is recorded.
    ASSERT_NE(node, nullptr) << name.toStdString();
    // The test expects the page to treat this change of state as it treats a click. After
    // "Holidays" is unticked, Calendar and the top folder are expected to drop out of the
    // selection as partly ticked.
    node->setCheckState(0, Qt::Unchecked);
}

// Returns the text of one column from each top-level row, in the order shown. Callers read column
// 0 as the store path and column 1 as the size written to the log.
QStringList FileListRows(const QTreeWidget* list, int column) {
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        texts.append(list->topLevelItem(i)->text(column));
    }
    return texts;
}

// A store "Odd" whose folders are named a\b (with a sub-folder), a\\b and "" (the store
// service makes no folder without a name, so the file is changed afterwards), holding 12 items
// of which 7 are first occurrences across the file.
QString WriteOddNamesStore(const QString& path) {
    // Every mail has the same sender address. Under subject and sender e-mail, two mails therefore
    // match exactly when their subjects are equal.
    const auto mails = [](std::initializer_list<const char*> subjects) {
        std::vector<SampleItem> items;
        for (const char* subject : subjects) {
            items.push_back(SampleItem::mail(QString::fromLatin1(subject), "a@b.example"));
        }
        return items;
    };
    SampleStore store;
    store.displayName = QStringLiteral("Odd");
    store.top.items = mails({"T1"});
    // The sub-folder is added before `single` is copied into the top folder's list below. Added
    // afterwards, it would not reach the store.
    SampleFolder single{
        QStringLiteral("a\\b"), QStringLiteral("IPM.Note"), mails({"M1", "M2", "M1", "M3"}), {}};
    single.subFolders.push_back(
        {QStringLiteral("Sub"), QStringLiteral("IPM.Note"), mails({"M2", "S1"}), {}});
    // Deleted Items is empty and adds no items. It is there so the list run can check that it is
    // scanned last. Scanned across the file, the 12 items give 7 firsts: T1; M1, M2, M3 in a\b; S1
    // in Sub; W1 in a\\b; E1 in the nameless folder. The repeats are M1, M2, M3, E1 and M1.
    store.top.subFolders = {
        {QStringLiteral("Deleted Items"), QStringLiteral("IPM.Note"), {}, {}},
        single,
        {QStringLiteral("a\\\\b"), QStringLiteral("IPM.Note"), mails({"M3", "W1"}), {}},
        {QStringLiteral("Blank"), QStringLiteral("IPM.Note"), mails({"E1", "E1", "M1"}), {}}};
    QString error;
    EXPECT_TRUE(WriteStore(path, store, &error)) << error.toStdString();
    sqlite3* db = nullptr;
    // sqlite3_open hands back a handle even when it fails. The close below releases it in either
    // case.
    EXPECT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    // Renames every folder called "Blank". The store has only one, so exactly one folder ends up
    // with an empty name.
    EXPECT_EQ(sqlite3_exec(db, "UPDATE folders SET name = '' WHERE name = 'Blank'", nullptr,
                           nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
    return path;
}

// The pre-order paths the store service gives for this store. A name's own backslashes stay inside
// its segment, and the nameless folder's path ends in a bare separator. Splitting these paths at
// backslashes would not give back the folders.
const QStringList kOddNamesPaths{
    QStringLiteral("\\\\Odd"),         QStringLiteral("\\\\Odd\\Deleted Items"),
    QStringLiteral("\\\\Odd\\a\\b"),   QStringLiteral("\\\\Odd\\a\\b\\Sub"),
    QStringLiteral("\\\\Odd\\a\\\\b"), QStringLiteral("\\\\Odd\\")};
// The first occurrences counted above for a scan across the file by subject and sender e-mail. A
// scan folder by folder would keep more than this.
constexpr int kOddNamesFirsts = 7;

// From the search-options page on: duplicates across the file, by subject and sender e-mail,
// deleted permanently in the original file; returns once the run has ended.
CVelmoraDuplicateInformationDlg4* DeletePermanentlyAcrossFile(CVelmoraSearchOptionDlg2* search) {
    // Each Click toggles or selects a control just as a user would. The remaining pages are
    // reached only through the Next buttons.
    Click(search->m_radAcrossFile);
    Click(search->m_btnNext);
    CVelmoraChooseActionDlg3* action = search->m_pChooseActionDlg;
    // ASSERT cannot be used in a function that returns a value. The failure is recorded with
    // EXPECT, and null is returned to the caller.
    EXPECT_NE(action, nullptr);
    if (action == nullptr) {
        return nullptr;
    }
    // Unticks every criterion except subject and sender e-mail. Checking isChecked first keeps a
    // box that is already clear from being ticked by the toggle.
    for (QCheckBox* box :
         {action->m_chkText, action->m_chkSenderName, action->m_chkReceiverName,
          action->m_chkInternetHeader, action->m_chkSentTime, action->m_chkAttachments}) {
        if (box->isChecked()) {
            Click(box);
        }
    }
    Click(action->m_radRemoveInOriginal);
    action->m_cmbAction->setCurrentIndex(0); // "Delete Permanently"
    Click(action->m_btnNext);
    // Returns the run page opened by the Next click. Each caller then presses Run Task itself
    // through RunAndWait.
    return action->m_pDuplicateInfoDlg;
}

// (1) One store, two folders unticked, duplicates across the file within a predefined
// period, by subject, sender e-mail and sending date, into a new store.
TEST_F(WizardTest, OneStoreWithPeriodIntoNewStore) {
    SampleStoreOptions options;
    // A fixed seed makes the sample store the same on every run. The model below can then be
    // compared item for item.
    options.seed = 11;
    options.items = 500;
    options.duplicateShare = 0.3;
    const QString source = WriteSample(QStringLiteral("stores/mail.pst"), options);
    const QString outFolder = PathIn(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(outFolder));
    // The model is built from this snapshot of the source, taken before any page touches the file.
    const std::optional<SampleStore> before = Snapshot(source);
    ASSERT_TRUE(before);
    // The size is read before the run. It appears in both the first page's lines and the run
    // lines.
    const QString size = QString::number(QFileInfo(source).size());

    OpenFirstPage();
    SavePicture(m_first.get(), QStringLiteral("1-select-file"));
    auto* single = qobject_cast<CVelmoraSinglePSTFileDlg*>(ChooseSingleFile(source));
    ASSERT_NE(single, nullptr);
    UntickFolder(single->m_treeFolders, QStringLiteral("Junk E-mail"));
    UntickFolder(single->m_treeFolders, QStringLiteral("Holidays"));
    SavePicture(single, QStringLiteral("2-single-pst"));
    Click(single->m_btnNext);

    // A partly ticked folder is not scanned itself: the top folder and Calendar drop out.
    const QString top = QStringLiteral("\\\\mail");
    // Unticking Junk E-mail and Holidays leaves Calendar and the top folder partly ticked. Neither
    // is then expected among the selected folders.
    const QSet<QString> unticked{top, top + QStringLiteral("\\Junk E-mail"),
                                 top + QStringLiteral("\\Calendar"),
                                 top + QStringLiteral("\\Calendar\\Holidays")};
    QStringList selected;
    for (const FolderAt& at : FoldersInPreOrder(*before)) {
        if (!unticked.contains(at.path)) {
            selected.append(at.path);
        }
    }
    // The page must give exactly the remaining folders, in the same pre-order as the store
    // service.
    EXPECT_EQ(theApp.m_arrSelectedFolders, selected);

    CVelmoraSearchOptionDlg2* search = single->m_pSearchOptionDlg;
    ASSERT_NE(search, nullptr);
    // The fixed clock pins the period. With 15 July 2024, the model below expects "last two years"
    // to cover all of 2022 and 2023.
    search->SetClock([] { return COleDateTime(2024, 7, 15, 10, 0, 0); });
    Click(search->m_radAcrossFile);
    Click(search->m_chkDateRange);
    search->m_cmbPeriod->setCurrentIndex(PeriodLastTwoYears);
    SavePicture(search, QStringLiteral("3-search-options"));
    Click(search->m_btnNext);

    CVelmoraChooseActionDlg3* action = search->m_pChooseActionDlg;
    ASSERT_NE(action, nullptr);
    // Every criterion is expected to start ticked. Toggling these five leaves subject, sender
    // e-mail and sending date, which match `criteria` below.
    for (QCheckBox* box : {action->m_chkText, action->m_chkSenderName, action->m_chkReceiverName,
                           action->m_chkInternetHeader, action->m_chkAttachments}) {
        Click(box);
    }
    // The folder is queued before the Browse click that opens the folder prompt. The prompt then
    // returns it without user input.
    m_prompts->QueueFolder(outFolder);
    Click(action->m_btnBrowse);
    SavePicture(action, QStringLiteral("4-criteria-action"));
    Click(action->m_btnNext);

    CVelmoraDuplicateInformationDlg4* run = action->m_pDuplicateInfoDlg;
    ASSERT_NE(run, nullptr);
    SavePicture(run, QStringLiteral("5-run-before"));
    RunAndWait(run);
    SavePicture(run, QStringLiteral("6-run-after"));
    // A successful run shows only its completion prompt. Any extra prompt would appear in this
    // list.
    EXPECT_EQ(m_prompts->Texts(), QStringList{kCompleted});

    // The model: every ticked folder in tree order, one set of seen identities for the file,
    // items received from 1 January 2022 00:00:00 to 31 December 2023 23:59:59.
    const Criteria criteria{.subject = true, .senderEmail = true, .sentTime = true};
    // Both ends are inclusive, down to the last second of 2023.
    const std::pair range{COleDateTime(2022, 1, 1, 0, 0, 0),
                          COleDateTime(2023, 12, 31, 23, 59, 59)};
    const QString output = outFolder + QStringLiteral("/mail.pst");
    const std::optional<SampleStore> after = Snapshot(output);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->displayName, before->displayName);
    // A scan across the file uses one set of seen identities for every folder. A repeat in a later
    // folder is therefore dropped even when its first occurrence sat elsewhere.
    QSet<QString> seen;
    QStringList folderLines;
    int nCopied = 0;
    int nRepeats = 0;
    // The whole-file scan order puts Deleted Items last, so the model keeps the same first
    // occurrences as the run. The folder structure is copied whole, so every folder has a
    // counterpart in the copy.
    for (const FolderAt& at : FoldersInWholeFileScanOrder(*before)) {
        const SampleFolder* copy = FolderByPath(*after, at.path);
        ASSERT_NE(copy, nullptr) << at.path.toStdString();
        if (!selected.contains(at.path)) {
            // An unticked or partly ticked folder exists in the new store but holds no items.
            EXPECT_TRUE(copy->items.empty()) << at.path.toStdString();
            continue;
        }
        const FolderOutcome outcome = ScanModel(*at.folder, criteria, range, seen);
        ExpectSameItems(copy->items, ItemsAt(*at.folder, outcome.firsts), at.path);
        folderLines += NewStoreFolderLines(at.path, outcome);
        nCopied += static_cast<int>(outcome.firsts.size());
        nRepeats += static_cast<int>(outcome.repeats.size());
    }
    // Guards against data that would pass without exercising anything. The seed must give both
    // copied items and dropped repeats inside the period.
    EXPECT_GT(nCopied, 0);
    EXPECT_GT(nRepeats, 0);

    // These run lines are shared by the log and the report. MaskStartTime replaces the actual
    // start time with "<time>".
    const QStringList runLines =
        QStringList{
            QStringLiteral("Tessarine process starts:   <time>"),
            source + QStringLiteral(" is processing."),
            QStringLiteral("File Size(Bytes):  ") + size,
            QStringLiteral("Output pst file: ") + output + QStringLiteral(" is processing."),
            QStringLiteral("Copying folder structure to destination pst file."),
            QStringLiteral("Copying folder structure to destination pst file done."),
            QStringLiteral("Total number of selected folders pst file: %1").arg(selected.size())} +
        folderLines + QStringList{QStringLiteral("Attach pst file in ms outlook."), kCompleted};
    const QString criteriaLine = QStringLiteral(
        " Selection criteria to remove duplicate items on the basis of : Subject,Sender "
        "Email,Date and time of sending");
    const QString outputLine =
        QStringLiteral(" Remove duplicate items in new PST file, the output saving path is: ") +
        outFolder + QLatin1Char('/');
    const QString profileLine = QStringLiteral(
        "Attach pst file(s) in MS Outlook profile after removing the duplicate items.");
    // The log begins with the lines written when the file is chosen on the first page: path, size,
    // type and the counts over the whole store. The selection summary and the run lines follow.
    const QStringList expectedLog =
        QStringList{source + QStringLiteral(" pst file is selected."),
                    QStringLiteral("PST file size: ") + size,
                    QStringLiteral("PST file type: UNICODE"),
                    QStringLiteral("Total number of emails in selected pst file: %1")
                        .arg(CountSampleItems(before->top)),
                    QStringLiteral("Total number of folders in selected pst file: %1")
                        .arg(FoldersInPreOrder(*before).size()),
                    QStringLiteral(" Selection summary to continue the process:"),
                    QStringLiteral("Search for duplicate items across pst file."),
                    QStringLiteral(" Remove duplicate items in selected date range."),
                    criteriaLine,
                    outputLine,
                    profileLine} +
        runLines;
    EXPECT_EQ(MaskStartTime(LogLines()), expectedLog);

    const QStringList expectedReport =
        QStringList{QStringLiteral(" Selection summary to continue the process:"),
                    QStringLiteral(" Selected pst file: ") + source,
                    QStringLiteral("Search for duplicate items across pst file."),
                    QStringLiteral(" Remove duplicate items in selected date range."),
                    criteriaLine,
                    outputLine,
                    profileLine} +
        runLines;
    // The report has no lines from the file choice. Instead it opens with the summary and a
    // "Selected pst file" line.
    EXPECT_EQ(MaskStartTime(ReportLines(run)), expectedReport);
}

// (2) Two stores found by Search, duplicates within each folder by every criterion, moved
// into a sub-folder "Dups" of their folder in the original files.
TEST_F(WizardTest, TwoFoundStoresMoveDuplicatesToSubFolder) {
    SampleStoreOptions options;
    options.items = 300;
    options.duplicateShare = 0.3;
    options.seed = 21;
    const QString first = WriteSample(QStringLiteral("search/first.pst"), options);
    options.seed = 22;
    // The second store lies one folder deeper, so Search must descend. The text file beside them
    // must not be listed.
    const QString second = WriteSample(QStringLiteral("search/deeper/second.pst"), options);
    QFile other(PathIn(QStringLiteral("search/notes.txt")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    // Snapshots are keyed by path because the rows' order is not fixed. The paths are compared as
    // a set, and the later loop follows whatever order the list shows.
    std::map<QString, SampleStore> before;
    for (const QString& path : {first, second}) {
        std::optional<SampleStore> store = Snapshot(path);
        ASSERT_TRUE(store);
        before.emplace(path, *store);
    }

    OpenFirstPage();
    auto* list = qobject_cast<CTessarineDlg*>(ChooseFileList());
    ASSERT_NE(list, nullptr);
    m_prompts->QueueFolder(PathIn(QStringLiteral("search")));
    Click(list->m_btnSearch);
    // Search runs on a worker. The rows are read only once it has ended.
    WaitForWorkerOf(list);
    const QStringList paths = FileListRows(list->m_listFiles, 0);
    const QStringList sizes = FileListRows(list->m_listFiles, 1);
    ASSERT_EQ(QSet<QString>(paths.begin(), paths.end()), (QSet<QString>{first, second}));
    SavePicture(list, QStringLiteral("7-file-list"));
    Click(list->m_btnNext);

    CVelmoraSearchOptionDlg2* search = list->m_pSearchOptionDlg;
    ASSERT_NE(search, nullptr);
    // The defaults of the search options page give a scan within each folder, as the expected log
    // line "in same folder" shows.
    Click(search->m_btnNext);

    CVelmoraChooseActionDlg3* action = search->m_pChooseActionDlg;
    ASSERT_NE(action, nullptr);
    Click(action->m_radRemoveInOriginal);
    // The expected log names this entry "Move to sub folder". The typed name "Dups" is the folder
    // the moved items go into.
    action->m_cmbAction->setCurrentIndex(5);
    QTest::keyClicks(action->m_edtSubFolderName, QStringLiteral("Dups"));
    SavePicture(action, QStringLiteral("8-criteria-action-in-place"));
    Click(action->m_btnNext);

    CVelmoraDuplicateInformationDlg4* run = action->m_pDuplicateInfoDlg;
    ASSERT_NE(run, nullptr);
    RunAndWait(run);
    SavePicture(run, QStringLiteral("9-run-in-place"));
    EXPECT_EQ(m_prompts->Texts(), QStringList{kCompleted});

    const Criteria every{true, true, true, true, true, true, true, true};
    QStringList runLines{QStringLiteral("Duplication Removing process starts:   <time>")};
    // The run handles the files in the list's row order. The expected lines are built in that
    // order, with each row's size taken from the list itself.
    for (int row = 0; row < paths.size(); ++row) {
        const SampleStore& original = before.at(paths[row]);
        const std::optional<SampleStore> after = Snapshot(paths[row]);
        ASSERT_TRUE(after);
        const QList<FolderAt> folders = FoldersInPreOrder(original);
        runLines += QStringList{paths[row] + QStringLiteral(" is processing."),
                                QStringLiteral("File Size(Bytes):  ") + sizes[row],
                                QStringLiteral("Total number of emails found in source pst "
                                               "file: %1")
                                    .arg(CountSampleItems(original.top)),
                                QStringLiteral("Total number of folders found in source pst "
                                               "file: %1")
                                    .arg(folders.size())};
        int nMoved = 0;
        for (const FolderAt& at : folders) {
            // A fresh set for each folder models the same-folder scope. An item repeated in
            // another folder counts as a first occurrence there.
            QSet<QString> seen; // the same-folder scope
            const FolderOutcome outcome = ScanModel(*at.folder, every, std::nullopt, seen);
            runLines += InPlaceFolderLines(at.path, outcome);
            const SampleFolder* kept = FolderByPath(*after, at.path);
            ASSERT_NE(kept, nullptr) << at.path.toStdString();
            // In the original file, a folder keeps only its first occurrences, in their old order.
            ExpectSameItems(kept->items, ItemsAt(*at.folder, outcome.firsts), at.path);
            // The model walks only the folders of the store as it was before the run. A "Dups"
            // folder made by the run is therefore never modelled as a scan target itself.
            const QString dupsPath = at.path + QStringLiteral("\\Dups");
            const SampleFolder* dups = FolderByPath(*after, dupsPath);
            // A folder without repeats gets no "Dups" sub-folder. One with repeats gets one,
            // appended after its existing sub-folders.
            if (outcome.repeats.isEmpty()) {
                EXPECT_EQ(dups, nullptr) << dupsPath.toStdString();
            } else {
                ASSERT_NE(dups, nullptr) << dupsPath.toStdString();
                ExpectSameItems(dups->items, ItemsAt(*at.folder, outcome.repeats), dupsPath);
                EXPECT_EQ(kept->subFolders.back().name, QStringLiteral("Dups"));
                EXPECT_EQ(kept->subFolders.size(), at.folder->subFolders.size() + 1);
            }
            nMoved += static_cast<int>(outcome.repeats.size());
        }
        EXPECT_GT(nMoved, 0) << paths[row].toStdString();
    }
    runLines += QStringList{QStringLiteral("Attach pst file(s) in ms outlook."), kCompleted};

    const QStringList log = MaskStartTime(LogLines());
    // The lines before the summary come from the file-list page and are not modelled. The
    // comparison starts at the summary.
    const qsizetype summary =
        log.indexOf(QStringLiteral(" Selection summary to continue the process:"));
    ASSERT_GE(summary, 0);
    const QStringList expectedLog =
        QStringList{QStringLiteral(" Selection summary to continue the process:"),
                    QStringLiteral("Search for duplicate items in same folder."),
                    QStringLiteral(" Selection criteria to remove duplicate items on the basis "
                                   "of : Text,Subject,Sender Email,Sender Name,Receiver "
                                   "Name,Internet Header,Date and time of sending,Attachment "
                                   "files"),
                    QStringLiteral("Remove duplicate items in original pst file(s)"),
                    QStringLiteral("Action to remove duplicate items: Move to sub folder"),
                    QStringLiteral("Folder name: Dups"),
                    QStringLiteral("Attach pst file(s) in MS Outlook profile after removing "
                                   "the duplicate items.")} +
        runLines;
    EXPECT_EQ(log.mid(summary), expectedLog);
}

// (3) Stop in the middle of a large run: the run ends its current folder, attaches what it
// made and reports completion; until its worker has ended the run page refuses Back and
// Close, and afterwards both work.
TEST_F(WizardTest, StopInTheMiddleThenBackAndCloseOnceTheWorkerEnded) {
    SetRunPauseScale(1.0); // the run's real pause after a Stop keeps the worker alive a while
    SampleStoreOptions options;
    options.seed = 31;
    // 4000 items keep the run busy long enough for Stop to land mid-way.
    options.items = 4000;
    const QString source = WriteSample(QStringLiteral("big.pst"), options);
    const QString outFolder = PathIn(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(outFolder));

    CVelmoraDuplicateInformationDlg4* run = OpenNewStoreRunPage(source, outFolder);
    ASSERT_NE(run, nullptr);
    // The run page's parent is the action page. The later Back click is expected to show that page
    // again.
    auto* action = qobject_cast<CVelmoraChooseActionDlg3*>(run->parentWidget());
    ASSERT_NE(action, nullptr);
    // The number of lines the report holds before the run. Everything after it is run output.
    const int nSummaryLines = static_cast<int>(ReportLines(run).size());

    Click(run->m_btnRunTask);
    // Waiting for 20 saved items makes sure the Stop lands during the scan, not before it starts.
    ASSERT_TRUE(WaitUntil(
        [run] { return run->GetReportText().count(QStringLiteral("Saving email:")) >= 20; },
        60000));
    // "Yes" answers the "Do you want to stop" prompt that the Stop click raises.
    m_prompts->QueueAnswer(PromptAnswer::Yes);
    Click(run->m_btnStop);
    // The busy flag drops at once, while the worker is still alive. Back and Close are expected to
    // refuse on the worker alone, each with its own prompt, and the page stays visible.
    EXPECT_EQ(theApp.IsBusy(), 0);
    ASSERT_TRUE(run->IsWorkerAlive()) << "the run ended before it could be stopped";
    Click(run->m_btnBack);
    Click(run->m_btnClose);
    EXPECT_EQ(m_prompts->Texts(),
              (QStringList{QStringLiteral("Do you want to stop the running process."),
                           QStringLiteral("Please stop the running process to continue the "
                                          "application."),
                           QStringLiteral("Please stop the running process to close the "
                                          "application.")}));
    EXPECT_TRUE(run->isVisible());

    // After the worker ends, the stopped message is the last prompt. Run Task comes back and Stop
    // is hidden.
    WaitForWorkerOf(run);
    EXPECT_EQ(m_prompts->Texts().last(), kStopped);
    EXPECT_TRUE(run->m_btnRunTask->isEnabled());
    EXPECT_FALSE(run->m_btnStop->isVisible());

    // The stopped folder still gets its closing line. A Stop that lands just after the next
    // folder started lets that folder write its opening lines and a closing line with no
    // item read; nothing is scanned after that.
    const QStringList runLines = ReportLines(run).mid(nSummaryLines);
    // The last saved item belongs to the folder that was scanning when Stop landed. The line right
    // after it must be that folder's closing count.
    const qsizetype lastSaved = runLines.lastIndexOf(
        QRegularExpression(QStringLiteral("^Saving email:  \\[\\d+/\\d+\\]$")));
    ASSERT_GE(lastSaved, 0);
    const QString closing = QStringLiteral("Number of duplicate items found: ");
    EXPECT_TRUE(runLines.value(lastSaved + 1).startsWith(closing));
    const qsizetype lastClosing = runLines.lastIndexOf(
        QRegularExpression(QStringLiteral("Number of duplicate items found: \\d+")));
    const QStringList startedAfterStop = runLines.mid(lastSaved + 2, lastClosing - lastSaved - 1);
    if (!startedAfterStop.isEmpty()) {
        ASSERT_EQ(startedAfterStop.size(), 3) << startedAfterStop.join(u'|').toStdString();
        EXPECT_TRUE(startedAfterStop[0].endsWith(QStringLiteral(" folder is processing....")));
        EXPECT_TRUE(startedAfterStop[1].startsWith(QStringLiteral("Total number of emails")));
        EXPECT_EQ(startedAfterStop[2], closing + QStringLiteral("0"));
    }
    EXPECT_EQ(runLines.mid(lastClosing + 1),
              (QStringList{QStringLiteral("Attach pst file in ms outlook."), kStopped}));
    // Each "Saving email" line is one item written. The new store must hold exactly that many, and
    // fewer than the source.
    const int nSaved = static_cast<int>(runLines.filter(QStringLiteral("Saving email:")).size());
    const std::optional<SampleStore> after = Snapshot(outFolder + QStringLiteral("/big.pst"));
    ASSERT_TRUE(after);
    EXPECT_EQ(CountSampleItems(after->top), nSaved);
    EXPECT_LT(nSaved, options.items);
    const QStringList log = LogLines();
    // The log must end with the same run lines as the report. They are compared unmasked, so the
    // start time must match too.
    EXPECT_EQ(log.mid(log.size() - runLines.size()), runLines);

    // Once the worker has ended, Close asks again and Back leaves the page.
    m_prompts->ClearRecords();
    // No answer is queued before this Close. The test expects the close to be declined and no quit
    // to be requested.
    Click(run->m_btnClose); // answered No
    EXPECT_EQ(m_prompts->Texts(),
              QStringList{QStringLiteral("Do you want to close the application?")});
    EXPECT_EQ(m_nQuitRequests, 0);
    Click(run->m_btnBack);
    EXPECT_FALSE(run->isVisible());
    EXPECT_TRUE(action->isVisible());
    // With "Yes", the close requests one quit. The prompts record one opened URL on the way out.
    m_prompts->QueueAnswer(PromptAnswer::Yes);
    Click(action->m_btnClose);
    EXPECT_EQ(m_nQuitRequests, 1);
    EXPECT_EQ(m_prompts->OpenedUrls().size(), 1);
}

// (4) Folder names with a backslash, two backslashes or nothing: from the single-store page
// each folder is one node beneath its parent and is scanned once; the run keeps exactly the
// first occurrences.
TEST_F(WizardTest, OddFolderNamesAreScannedOnceFromTheSingleStorePage) {
    const QString source = WriteOddNamesStore(PathIn(QStringLiteral("odd.pst")));
    OpenFirstPage();
    auto* single = qobject_cast<CVelmoraSinglePSTFileDlg*>(ChooseSingleFile(source));
    ASSERT_NE(single, nullptr);

    QStringList nodes;
    // Walks the tree in pre-order and indents each node by one space for each ancestor. Every node
    // must start ticked.
    for (QTreeWidgetItemIterator it(single->m_treeFolders); *it != nullptr; ++it) {
        QString indent;
        for (QTreeWidgetItem* parent = (*it)->parent(); parent != nullptr;
             parent = parent->parent()) {
            indent += QLatin1Char(' ');
        }
        nodes << indent + (*it)->text(0);
        EXPECT_EQ((*it)->checkState(0), Qt::Checked) << (*it)->text(0).toStdString();
    }
    // Each name with backslashes is a single node under its parent, with its item count. The
    // nameless folder shows only "[3]", and the empty Deleted Items shows no count.
    EXPECT_EQ(nodes, (QStringList{"Odd[1]", " Deleted Items", " a\\b[4]", "  Sub[2]", " a\\\\b[2]",
                                  " [3]"}));
    Click(single->m_btnNext);
    // The selection holds every folder once, in pre-order. The nameless folder's path ends in a
    // bare backslash.
    EXPECT_EQ(theApp.m_arrSelectedFolders, kOddNamesPaths);

    CVelmoraDuplicateInformationDlg4* run = DeletePermanentlyAcrossFile(single->m_pSearchOptionDlg);
    ASSERT_NE(run, nullptr);
    RunAndWait(run);
    EXPECT_EQ(m_prompts->Texts(), QStringList{kCompleted});
    // Six folders are found, so no odd name is split into extra folders or merged with another.
    EXPECT_TRUE(ReportLines(run).contains(
        QStringLiteral("Total number of folders found in source pst file: 6")));
    const std::optional<SampleStore> after = Snapshot(source);
    ASSERT_TRUE(after);
    // Deleting repeats in place across the file leaves the 7 first occurrences.
    EXPECT_EQ(CountSampleItems(after->top), kOddNamesFirsts);
}

TEST_F(WizardTest, OddFolderNamesAreScannedOnceInAListRun) {
    // The store is written into `list`, so Search finds this one file there and nothing else.
    ASSERT_TRUE(QDir().mkpath(PathIn(QStringLiteral("list"))));
    const QString source = WriteOddNamesStore(PathIn(QStringLiteral("list/odd.pst")));
    OpenFirstPage();
    auto* list = qobject_cast<CTessarineDlg*>(ChooseFileList());
    ASSERT_NE(list, nullptr);
    m_prompts->QueueFolder(PathIn(QStringLiteral("list")));
    Click(list->m_btnSearch);
    WaitForWorkerOf(list);
    ASSERT_EQ(FileListRows(list->m_listFiles, 0), QStringList{source});
    Click(list->m_btnNext);

    CVelmoraDuplicateInformationDlg4* run = DeletePermanentlyAcrossFile(list->m_pSearchOptionDlg);
    ASSERT_NE(run, nullptr);
    RunAndWait(run);
    EXPECT_EQ(m_prompts->Texts(), QStringList{kCompleted});
    QStringList scanned;
    // Each " folder is processing...." line names a folder as it is scanned. Stripping that ending
    // leaves its path.
    for (const QString& line : ReportLines(run)) {
        if (line.endsWith(QStringLiteral(" folder is processing...."))) {
            scanned << line.chopped(QStringLiteral(" folder is processing....").size());
        }
    }
    // Across the file, Deleted Items comes last.
    QStringList expectedOrder = kOddNamesPaths;
    expectedOrder.move(expectedOrder.indexOf(QStringLiteral("\\\\Odd\\Deleted Items")),
                       expectedOrder.size() - 1);
    EXPECT_EQ(scanned, expectedOrder);
    const std::optional<SampleStore> after = Snapshot(source);
    ASSERT_TRUE(after);
    // The list run must keep the same 7 first occurrences as the run from the single-store page.
    EXPECT_EQ(CountSampleItems(after->top), kOddNamesFirsts);
}

} // namespace
} // namespace e2e
