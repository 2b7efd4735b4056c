// The single-store page on real store files: the loader's fields and folder tree, Next's
// folder list, the refusals and the path label.

#include "app/pages/folder_tree_rules.h"
#include "app/pages/label.h"
#include "app/pages/velmora_search_option_dlg2.h"
#include "app/pages/velmora_single_pst_file_dlg.h"
#include "engine/store/store_objects.h"
#include "engine/store/store_session.h"
#include "platform/com/class_registry.h"
#include "tests/common/qstring_printer.h"
#include "tests/common/store_file_sql.h"
#include "tests/common/wait_until.h"
#include "tests/pages/source_pages_support.h"
#include "tests/store/looping_folders.h"

#include <QFileInfo>
#include <QProgressBar>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <optional>

namespace {

// Tests for the single-store page, run on store files written to a temporary folder: each test
// reaches the page by clicking Next on the fixture's first page, usually waits for the page's
// loader worker to finish, and then checks the page's labels and folder tree, the fields it fills
// on theApp, the prompts recorded by env.prompts and the log lines. The helpers and tests share
// that global state, so a test reads theApp and the prompt records only after the worker is done.
// The two scoped guards change the class registry or the profile location and restore them when
// destroyed, so each refusal case sees exactly one missing dependency.
const QString kStopToContinue =
    QStringLiteral("Please stop the running process to continue the application.");
// The prompt Next shows when no folder in the tree is fully ticked, which leaves the page where it
// is.
const QString kSelectFolders = QStringLiteral("Please select folder(s) to continue the process.");

// The fixture supplies `first`, `theApp`, `env` and the temporary paths; it adds only the ways of
// reaching the single-store page and one sample store.
class SinglePstPage : public SourcePageTest {
protected:
    // Opens the single-store page for `path` through the first page, without waiting for
    // its loader.
    CVelmoraSinglePSTFileDlg* Open(const QString& path) {
        first->m_editPstPath->setText(path);
        first->m_btnNext->click();
        // The first page creates the single-store page on Next and keeps it in m_pSinglePstDlg;
        // the cast gives null if that member holds no page of this type, which each caller asserts
        // against.
        return qobject_cast<CVelmoraSinglePSTFileDlg*>(first->m_pSinglePstDlg);
    }

    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in functions
    // that return void; callers still assert that the result is not null.
    CVelmoraSinglePSTFileDlg* OpenAndLoad(const QString& path) {
        CVelmoraSinglePSTFileDlg* page = Open(path);
        EXPECT_NE(page, nullptr);
        if (page != nullptr) {
            // Until the worker has ended, the labels, the tree and theApp.m_arrFolders are not
            // final.
            EXPECT_TRUE(WaitUntil([page] { return !page->IsWorkerAlive(); }));
        }
        return page;
    }

    // A store "Mail" with a nested tree; its folder paths in pre-order.
    QString WriteNestedStore() {
        SampleStore store;
        store.displayName = QStringLiteral("Mail");
        // Item counts 1 + 3 + 2 + 0 + 1 + 0 + 0 + 4 make the 11 mails, and the eight folders (the
        // top one included) make the folder total that the loading test expects.
        store.top = TestFolder(QString(), 1,
                               {TestFolder(QStringLiteral("INBOX"), 3,
                                           {TestFolder(QStringLiteral("research"), 2),
                                            TestFolder(QStringLiteral("My Search Results"), 0),
                                            TestFolder(QStringLiteral("Research-"), 1)}),
                                TestFolder(QStringLiteral("Deleted Items"), 0),
                                TestFolder(QStringLiteral("Calendar"), 0,
                                           {TestFolder(QStringLiteral("Holidays"), 4)})});
        const QString path = TempPath(QStringLiteral("nested.pst"));
        WriteTestStore(path, store);
        // The store service refuses a sibling whose name differs only in case, but a file
        // written by an older version may hold one.
        RunSqlOnStoreFile(path, "UPDATE folders SET name = 'Research' WHERE name = 'Research-'");
        return path;
    }
};

// A snapshot of one tree item, so that whole rows can be compared; picture stays -1 when the
// item's icon matches none of the page's pictures.
struct NodeView {
    QString text;
    int depth = 0;
    Qt::CheckState check = Qt::Unchecked;
    bool expanded = false;
    bool bold = false;
    int picture = -1;
};

// Every node in tree order, with the picture found among the page's pictures.
QList<NodeView> Nodes(const CVelmoraSinglePSTFileDlg& page) {
    QList<NodeView> nodes;
    // The iterator visits the items in pre-order, which is the order of the expected table below;
    // depth counts ancestors, so a top-level item has depth 0.
    for (QTreeWidgetItemIterator it(page.m_treeFolders); *it != nullptr; ++it) {
        NodeView node;
        node.text = (*it)->text(0);
        for (QTreeWidgetItem* parent = (*it)->parent(); parent != nullptr;
             parent = parent->parent()) {
            ++node.depth;
        }
        node.check = (*it)->checkState(0);
        node.expanded = (*it)->isExpanded();
        node.bold = (*it)->font(0).bold();
        // The picture is identified by the cache key its icon shares with one of m_imgFolders; if
        // several matched, the last index would win.
        for (std::size_t i = 0; i < page.m_imgFolders.size(); ++i) {
            if (page.m_imgFolders[i].cacheKey() == (*it)->icon(0).cacheKey()) {
                node.picture = static_cast<int>(i);
            }
        }
        nodes.append(node);
    }
    return nodes;
}

QTreeWidgetItem* NodeByText(const CVelmoraSinglePSTFileDlg& page, const QString& text) {
    // Node texts carry the item-count suffix, for example "research[2]", so callers must pass it;
    // gives null when no item matches.
    const auto found = page.m_treeFolders->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// Takes the store service's ProgID out of the registry for the guard's lifetime.
class ScopedStoreServiceRemoved {
public:
    // The entry is kept so that the destructor can register the same class, factory and contexts
    // again; without a registered entry the guard does nothing either way.
    ScopedStoreServiceRemoved()
        : m_entry(ComFindClassByProgID(QString::fromLatin1(kStoreSessionProgId))) {
        if (m_entry) {
            ComUnregisterClass(m_entry->clsid);
        }
    }
    ~ScopedStoreServiceRemoved() {
        if (m_entry) {
            ComRegisterClass(m_entry->clsid, m_entry->progId, m_entry->factory, m_entry->contexts);
        }
    }
    // Copying is deleted so that the entry is registered again exactly once.
    ScopedStoreServiceRemoved(const ScopedStoreServiceRemoved&) = delete;
    ScopedStoreServiceRemoved& operator=(const ScopedStoreServiceRemoved&) = delete;

private:
    std::optional<ComClassEntry> m_entry;
};

// Points the profile registry at a place where it cannot be kept, so that the store service
// reports no configured mail client.
class ScopedUnusableProfileRegistry {
public:
    // Creates an ordinary file and points the configuration directory at a path beneath it, which
    // cannot exist as a folder; the previous value of the variable is saved for the destructor.
    explicit ScopedUnusableProfileRegistry(const QString& blockingFile)
        : m_previous(qgetenv("VELMORA_TESSARINE_CONFIG_DIR")) {
        QFile file(blockingFile);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        qputenv("VELMORA_TESSARINE_CONFIG_DIR", (blockingFile + "/config").toUtf8());
    }
    ~ScopedUnusableProfileRegistry() { qputenv("VELMORA_TESSARINE_CONFIG_DIR", m_previous); }
    ScopedUnusableProfileRegistry(const ScopedUnusableProfileRegistry&) = delete;
    ScopedUnusableProfileRegistry& operator=(const ScopedUnusableProfileRegistry&) = delete;

private:
    QByteArray m_previous;
};

} // namespace

TEST_F(SinglePstPage, LoadsSizeFormatTotalsAndATickedExpandedTree) {
    const QString path = WriteNestedStore();
    CVelmoraSinglePSTFileDlg* page = OpenAndLoad(path);
    ASSERT_NE(page, nullptr);

    // Size is compared as the plain decimal byte count of the written file, both on the label and
    // in theApp.
    const QString size = QString::number(QFileInfo(path).size());
    EXPECT_EQ(page->m_stcFileSize->text(), size);
    EXPECT_EQ(theApp.m_strSinglePstSize, size);
    EXPECT_EQ(page->m_stcFileType->text(), "UNICODE");
    EXPECT_EQ(page->m_stcTotalMails->text(), "11");
    EXPECT_EQ(page->m_stcTotalFolders->text(), "8");
    EXPECT_EQ(page->m_lblFileName->text(), path);
    EXPECT_FALSE(page->m_ctrlProgress->isVisible());
    EXPECT_FALSE(page->IsProgressAnimationRunning());
    EXPECT_EQ(theApp.IsBusy(), 0);

    ASSERT_EQ(theApp.m_arrFolders.size(), 8);
    // In these literals "\\\\Mail" is two backslashes then the store name; entry 2 is "research",
    // the first child of INBOX in pre-order.
    EXPECT_EQ(theApp.m_arrFolders[0].strPath, "\\\\Mail");
    EXPECT_EQ(theApp.m_arrFolders[2].strPath, "\\\\Mail\\INBOX\\research");
    EXPECT_EQ(theApp.m_arrFolders[2].strName, "research");
    EXPECT_EQ(theApp.m_arrFolders[2].nItemCount, 2);

    const QList<NodeView> nodes = Nodes(*page);
    // Judging by the rows, a count suffix and bold text appear only for folders holding items, and
    // only folders with children start expanded (Mail, INBOX, Calendar).
    const struct {
        const char* text;
        int depth;
        bool expanded;
        bool bold;
        int picture;
    } expected[] = {
        {"Mail[1]", 0, true, true, kPictureFolder},
        {"INBOX[3]", 1, true, true, kPictureInbox},
        {"research[2]", 2, false, true, kPictureFolder},
        {"My Search Results", 2, false, false, kPictureSearch},
        // A sibling whose name differs only in case is a node of its own.
        {"Research[1]", 2, false, true, kPictureFolder},
        {"Deleted Items", 1, false, false, kPictureDeletedItems},
        {"Calendar", 1, true, false, kPictureCalendar},
        {"Holidays[4]", 2, false, true, kPictureFolder},
    };
    ASSERT_EQ(nodes.size(), std::size(expected));
    for (int i = 0; i < nodes.size(); ++i) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(nodes[i].text, expected[i].text);
        EXPECT_EQ(nodes[i].depth, expected[i].depth);
        // After loading, every node starts ticked whatever its row says.
        EXPECT_EQ(nodes[i].check, Qt::Checked);
        EXPECT_EQ(nodes[i].expanded, expected[i].expanded);
        EXPECT_EQ(nodes[i].bold, expected[i].bold);
        EXPECT_EQ(nodes[i].picture, expected[i].picture);
    }

    // The first log line is skipped; the four lines after it repeat the figures shown on the
    // labels.
    EXPECT_EQ(LogLines().mid(1), (QStringList{"PST file size: " + size, "PST file type: UNICODE",
                                              "Total number of emails in selected pst file: 11",
                                              "Total number of folders in selected pst file: 8"}));
}

TEST_F(SinglePstPage, NextSelectsTheFullyTickedFoldersInTreeOrder) {
    CVelmoraSinglePSTFileDlg* page = OpenAndLoad(WriteNestedStore());
    ASSERT_NE(page, nullptr);

    // Next records the fully ticked folders in tree order, opens the search-options page and hides
    // this one.
    page->m_btnNext->click();
    EXPECT_EQ(theApp.m_arrSelectedFolders,
              (QStringList{"\\\\Mail", "\\\\Mail\\INBOX", "\\\\Mail\\INBOX\\research",
                           "\\\\Mail\\INBOX\\My Search Results", "\\\\Mail\\INBOX\\Research",
                           "\\\\Mail\\Deleted Items", "\\\\Mail\\Calendar",
                           "\\\\Mail\\Calendar\\Holidays"}));
    ASSERT_NE(page->m_pSearchOptionDlg, nullptr);
    EXPECT_TRUE(page->m_pSearchOptionDlg->isVisible());
    EXPECT_FALSE(page->isVisible());

    // Back on the next page, untick one child of INBOX: INBOX and the top folder are only
    // partly ticked now and drop out; the sibling and the other folders stay.
    QPointer<CVelmoraSearchOptionDlg2> firstNext = page->m_pSearchOptionDlg;
    firstNext->OnClickedBack();
    ASSERT_TRUE(page->isVisible());
    // Unticking research makes INBOX, and through it Mail, only partly ticked; Next leaves out all
    // three.
    NodeByText(*page, "research[2]")->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(NodeByText(*page, "INBOX[3]")->checkState(0), Qt::PartiallyChecked);
    page->m_btnNext->click();
    EXPECT_EQ(theApp.m_arrSelectedFolders,
              (QStringList{"\\\\Mail\\INBOX\\My Search Results", "\\\\Mail\\INBOX\\Research",
                           "\\\\Mail\\Deleted Items", "\\\\Mail\\Calendar",
                           "\\\\Mail\\Calendar\\Holidays"}));
    EXPECT_TRUE(firstNext.isNull()); // replaced by a new search-options page
    EXPECT_NE(page->m_pSearchOptionDlg, nullptr);
}

TEST_F(SinglePstPage, AFolderThatIsItsOwnChildIsRecordedOnce) {
    CVelmoraSinglePSTFileDlg* page = OpenAndLoad(WriteNestedStore());
    ASSERT_NE(page, nullptr);
    // The list and mail total are emptied first so that only the looping store's folders are
    // counted.
    theApp.m_arrFolders.clear();
    page->m_nTotalMails = 0;

    const LoopingFolders loop;
    page->CollectFolders(CStoreFolder(loop.Top()), 1);
    // Two entries: the top folder and A, which is not followed into itself again; A's nParent is
    // 0, the index of the top entry.
    ASSERT_EQ(theApp.m_arrFolders.size(), 2);
    EXPECT_EQ(theApp.m_arrFolders[0].strPath, "\\\\Loop");
    EXPECT_EQ(theApp.m_arrFolders[1].strPath, "\\\\Loop\\A");
    EXPECT_EQ(theApp.m_arrFolders[1].nParent, 0);
}

TEST_F(SinglePstPage, TopFolderWithoutSubFoldersGivesOneUntickedNode) {
    SampleStore store;
    store.displayName = QStringLiteral("R&D <b>Solo</b>"); // shown as it is, no markup
    // Only a top folder holding 2 items, so the tree has a single node and nothing below it.
    store.top = TestFolder(QString(), 2);
    const QString path = TempPath(QStringLiteral("solo.pst"));
    WriteTestStore(path, store);
    CVelmoraSinglePSTFileDlg* page = OpenAndLoad(path);
    ASSERT_NE(page, nullptr);

    const QList<NodeView> nodes = Nodes(*page);
    ASSERT_EQ(nodes.size(), 1);
    EXPECT_EQ(nodes[0].text, "R&D <b>Solo</b>[2]");
    EXPECT_EQ(nodes[0].check, Qt::Unchecked);

    page->m_btnNext->click();
    // With the only node unticked, Next shows the refusal, records no folders and creates no
    // search-options page.
    EXPECT_EQ(env.prompts->Texts(), QStringList{kSelectFolders});
    EXPECT_TRUE(theApp.m_arrSelectedFolders.isEmpty());
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->m_pSearchOptionDlg, nullptr);

    page->m_treeFolders->topLevelItem(0)->setCheckState(0, Qt::Checked);
    page->m_btnNext->click();
    // Once ticked, the single node gives the top path, with the name kept as written.
    EXPECT_EQ(theApp.m_arrSelectedFolders, QStringList{"\\\\R&D <b>Solo</b>"});
}

TEST_F(SinglePstPage, DamagedOrMissingFileShowsUnknownAndAnEmptyTree) {
    const QString damaged = TempPath(QStringLiteral("damaged.pst"));
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    const QString vanished = TempPath(QStringLiteral("vanished.pst"));
    {
        QFile file(vanished);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString folder = TempPath(QStringLiteral("folder.pst"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& path : {damaged, vanished, folder}) {
        SCOPED_TRACE(path.toStdString());
        CVelmoraSinglePSTFileDlg* page = Open(path);
        ASSERT_NE(page, nullptr);
        if (path == vanished) {
            QFile::remove(vanished); // gone between the first page and the loader
        }
        ASSERT_TRUE(WaitUntil([page] { return !page->IsWorkerAlive(); }));
        EXPECT_EQ(page->m_stcFileType->text(), "UNKNOWN");
        EXPECT_EQ(page->m_stcTotalMails->text(), "0");
        // Each bad file still counts one folder with no mails, while the tree stays empty, so Next
        // refuses with kSelectFolders.
        EXPECT_EQ(page->m_stcTotalFolders->text(), "1");
        EXPECT_EQ(page->m_treeFolders->topLevelItemCount(), 0);
        page->m_btnNext->click();
        EXPECT_EQ(env.prompts->Texts().last(), kSelectFolders);
        page->OnClickedBack();
        EXPECT_TRUE(first->isVisible());
    }
    // The damaged file is left as it was, and no store was made where the file vanished.
    EXPECT_EQ(QFileInfo(damaged).size(), 4096);
    EXPECT_FALSE(QFileInfo::exists(vanished));
    // The log holds an empty size and CRLF line ends between the entries.
    EXPECT_TRUE(env.LogText().contains("PST file size: \r\nPST file type: UNKNOWN\r\n"));
}

TEST_F(SinglePstPage, RefusesWithoutStoreServiceOrMailClientAndReturnsToTheFirstPage) {
    const QString path = WriteNestedStore();
    const QString noService = QStringLiteral(
        "Please register \"Redemption.dll\" to continue the process.Please check the 32 bit Ms "
        "Outlook version should be installed on your system.");
    const QString noClient = QStringLiteral(
        "Please install MS Outlook(2000,2003,2007,2010 or higher version) and configured it "
        "properly on your system to run application.");
    // The optionals hold at most one guard per pass; they are destroyed at the end of each pass,
    // so the second pass runs with the service registered again and only the profile location
    // broken.
    for (const bool withoutService : {true, false}) {
        SCOPED_TRACE(withoutService ? "no service" : "no mail client");
        env.prompts->ClearRecords();
        std::optional<ScopedStoreServiceRemoved> removed;
        std::optional<ScopedUnusableProfileRegistry> unusable;
        if (withoutService) {
            removed.emplace();
        } else {
            unusable.emplace(TempPath(QStringLiteral("not-a-folder")));
        }
        CVelmoraSinglePSTFileDlg* page = Open(path);
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(WaitUntil([page] { return !page->IsWorkerAlive(); }));

        // Exactly one refusal, owned by the page, after which the page hides, the first page shows
        // and the busy count is back to 0.
        EXPECT_EQ(env.prompts->Texts(), QStringList{withoutService ? noService : noClient});
        EXPECT_EQ(env.prompts->Records().first().owner, page);
        EXPECT_FALSE(page->isVisible());
        EXPECT_TRUE(first->isVisible());
        EXPECT_EQ(theApp.IsBusy(), 0);
        EXPECT_TRUE(page->m_stcFileSize->text().isEmpty());
        EXPECT_EQ(page->m_treeFolders->topLevelItemCount(), 0);
    }
    EXPECT_EQ(LogLines().size(), 2); // the two " pst file is selected." lines only
}

TEST_F(SinglePstPage, BackNextAndCloseRefuseWhileLoading) {
    const QString path = WriteNestedStore();
    // The loader waits for this thread to show its progress, so it is still busy here.
    CVelmoraSinglePSTFileDlg* page = Open(path);
    ASSERT_NE(page, nullptr);
    // The busy count is 1 while the loader is unfinished.
    EXPECT_EQ(theApp.IsBusy(), 1);
    // Back, Next, the Close button and the caption close button are each refused with the same
    // prompt, and nothing moves off the page.
    page->m_btnBack->click();
    page->m_btnNext->click();
    page->m_btnClose->click();
    page->GetDlgItem<QPushButton>(IDC_CAPTION_CLOSE)->click();
    EXPECT_EQ(env.prompts->Texts(), QStringList(4, kStopToContinue));
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->m_pSearchOptionDlg, nullptr);

    ASSERT_TRUE(WaitUntil([page] { return !page->IsWorkerAlive(); }));
    env.prompts->ClearRecords();
    page->m_btnClose->click(); // asks now; the scripted answer is No
    EXPECT_EQ(env.prompts->Texts(), QStringList{"Do you want to close the application?"});
    // After loading, Back works and returns to the first page.
    page->m_btnBack->click();
    EXPECT_FALSE(page->isVisible());
    EXPECT_TRUE(first->isVisible());
}

TEST_F(SinglePstPage, PathLabelShowsTheFileInTheFileManager) {
    const QString path = WriteNestedStore();
    CVelmoraSinglePSTFileDlg* page = OpenAndLoad(path);
    ASSERT_NE(page, nullptr);
    // A left click on the path label asks the prompts to show the file itself, and no message is
    // shown.
    QTest::mouseClick(page->m_lblFileName, Qt::LeftButton);
    EXPECT_EQ(env.prompts->ShownItems(), QStringList{path});
    EXPECT_TRUE(page->isVisible());
    EXPECT_TRUE(env.prompts->Texts().isEmpty());

    // Nothing could show the folder: no file manager, or not even the desktop's opener. The
    // page says which.
    const QString cannotShow = "The folder of the PST file cannot be shown: ";
    env.prompts->FailStartedOpens(OpenFailure::NoProgram);
    QTest::mouseClick(page->m_lblFileName, Qt::LeftButton);
    env.prompts->FailStartedOpens(OpenFailure::NoDesktopOpener);
    // One message for each failure mode set above, in that order; the last is owned by the page.
    EXPECT_EQ(env.prompts->Texts(),
              (QStringList{cannotShow + "no file manager is installed. Please install one, such "
                                        "as pcmanfm.",
                           cannotShow + "the desktop's opener xdg-open is not installed. Please "
                                        "install the package xdg-utils, which provides it."}));
    EXPECT_EQ(env.prompts->Records().last().owner, page);
}
