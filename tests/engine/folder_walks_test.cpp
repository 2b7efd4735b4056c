// Listing a store's folders and copying its folder tree into another store, on real store
// files; Stop and failures through a see-through proxy.

#include "engine/folder_walks.h"
#include "tests/engine/engine_test_support.h"
#include "tests/engine/store_proxy.h"
#include "tests/store/looping_folders.h"

#include <map>
#include <mutex>

namespace {

// Builds a folder holding `items` mails whose subjects are the folder name and the item's index,
// so Folder("A", 2) holds "A 0" and "A 1". An empty name, as in Folder({}, 1), is used for a
// store's top folder.
SampleFolder Folder(const QString& name, int items, std::vector<SampleFolder> subFolders = {},
                    const QString& itemClass = QStringLiteral("IPM.Note")) {
    SampleFolder folder;
    folder.name = name;
    folder.itemClass = itemClass;
    for (int i = 0; i < items; ++i)
        folder.items.push_back(SampleItem::mail(QStringLiteral("%1 %2").arg(name).arg(i)));
    folder.subFolders = std::move(subFolders);
    return folder;
}

// R (1 item) with A (2) holding A1 (3) and A2 (4), and B (5).
SampleStore TreeR() {
    // The top folder has no name of its own and one item. The enumeration still lists it under the
    // store's display name "R".
    SampleStore store{QStringLiteral("R"), Folder({}, 1)};
    store.top.subFolders = {Folder("A", 2, {Folder("A1", 3), Folder("A2", 4)}), Folder("B", 5)};
    return store;
}

// The folder tree as "path:class" lines, pre-order, top excluded.
void TreeLines(const SampleFolder& folder, const QString& path, QStringList& lines) {
    for (const SampleFolder& sub : folder.subFolders) {
        // A child of the top gets its bare name, and deeper folders get the parent's path, a
        // backslash and the name. For example, A1 becomes "A\A1".
        const QString subPath = path.isEmpty() ? sub.name : path + QLatin1Char('\\') + sub.name;
        lines << subPath;
        TreeLines(sub, subPath, lines);
    }
}
// The walk starts at the top with an empty path, so the top folder itself never appears among the
// lines.
QStringList TreeLines(const SampleStore& store) {
    QStringList lines;
    TreeLines(store.top, {}, lines);
    return lines;
}

// One folder creation seen by the proxy: the name passed to Add, the VARIANT type of the class
// argument, and the class text, which is filled only when that argument is a BSTR. This lets a
// missing-argument class (VT_ERROR) be told apart from a text class.
struct CreateCall {
    QString name;
    VARTYPE classType = VT_EMPTY;
    QString folderClass;
};

class FolderWalksTest : public EngineTest {
protected:
    // Copies the tree of `source` under the top folder of `output`, watching the folder
    // creations: `refuse` names folders whose creation fails, `created` hears of each folder
    // made.
    std::vector<CreateCall> CopyTree(const QString& source, const QString& output,
                                     const QStringList& refuse = {},
                                     std::function<void(const QString&)> created = {}) {
        // The hooks capture `creations`, `mutex`, `refuse` and `created` by reference. They are
        // only valid while this call runs, and the wrapped dispatch is released inside the worker
        // body before the function returns.
        auto hooks = std::make_shared<ProxyHooks>();
        std::vector<CreateCall> creations;
        // The copy runs inside RunAsWorker, so the hooks may be called away from the test thread;
        // the lock keeps pushes onto `creations` from racing.
        std::mutex mutex;
        hooks->before = [&](const ProxyCall& call) -> std::optional<HRESULT> {
            if (call.role != ProxyRole::FolderCollection ||
                call.dispid != store_dispid::kCollectionAdd)
                return std::nullopt;
            // DISPPARAMS keeps arguments in reverse order, so the front entry is the class
            // argument given last to Add.
            const VARIANT& folderClass = call.params->rgvarg.front(); // the last argument
            {
                const std::lock_guard lock(mutex);
                creations.push_back(
                    {call.firstText(), folderClass.vt(),
                     folderClass.vt() == VT_BSTR ? folderClass.bstrVal() : QString()});
            }
            // Returning E_FAIL answers the call in place of the real store, so the refused folder
            // is never made. Returning nullopt lets the call go through unchanged.
            return refuse.contains(call.firstText()) ? std::optional<HRESULT>(E_FAIL)
                                                     : std::nullopt;
        };
        // Reports each Add that was passed on to the store, so a test can react to a given folder
        // being made, for example by asking for a stop.
        hooks->after = [&](const ProxyCall& call, const VARIANT&) {
            if (created && call.role == ProxyRole::FolderCollection &&
                call.dispid == store_dispid::kCollectionAdd)
                created(call.firstText());
        };
        RunAsWorker([&] {
            CStoreFolder sourceTop;
            CStoreFolder realOutputTop;
            const auto sourceSession = OpenStoreSession(source, sourceTop);
            const auto outputSession = OpenStoreSession(output, realOutputTop);
            // Only the output side is wrapped. Calls on the source store go straight through and
            // are neither recorded nor refused.
            CStoreFolder outputTop(StoreProxy::Wrap(realOutputTop.m_lpDispatch, hooks));
            m_page->CopyFolderTree(&sourceTop, &outputTop);
            // All three dispatch references, including both the real output top and its proxy, are
            // released before the sessions end.
            for (CStoreFolder* folder : {&sourceTop, &realOutputTop, &outputTop})
                folder->ReleaseDispatch();
            sourceSession->EndSession();
            outputSession->EndSession();
        });
        return creations;
    }
};

} // namespace

TEST_F(FolderWalksTest, EnumerationListsFoldersInPreOrderWithARunningTotal) {
    const QString path = WriteFixture("r.pst", TreeR());
    // Starting at 100 shows the walk adds to the existing count: 100 + 1 + 2 + 3 + 4 + 5 = 115.
    m_page->m_nTotalItems = 100; // the walk adds to what the caller left there
    int total = 0;
    WithTopFolder(path, [&](CStoreFolder& top) { total = m_page->EnumerateFolders(&top, 1); });

    // The expected paths are in pre-order: a folder comes before its children, and A's whole
    // subtree comes before its sibling B.
    const QStringList expected = {FolderPath("R"), FolderPath("R", {"A"}),
                                  FolderPath("R", {"A", "A1"}), FolderPath("R", {"A", "A2"}),
                                  FolderPath("R", {"B"})};
    EXPECT_EQ(m_page->m_arrFolderPaths, expected);
    EXPECT_EQ(total, 115);
    EXPECT_EQ(m_page->m_nTotalItems, 115);
}

TEST_F(FolderWalksTest, EnumerationOfALoneOrMissingTopFolder) {
    const QString path = WriteFixture("alone.pst", SampleStore{"Alone", Folder({}, 4)});
    WithTopFolder(path, [&](CStoreFolder& top) { m_page->EnumerateFolders(&top, 1); });
    EXPECT_EQ(m_page->m_arrFolderPaths, QStringList{FolderPath("Alone")});
    EXPECT_EQ(m_page->m_nTotalItems, 4);

    // An empty CStoreFolder and a null pointer both leave the paths untouched and return the total
    // left by the first walk, 4.
    CStoreFolder none;
    EXPECT_EQ(m_page->EnumerateFolders(&none, 1), 4);
    EXPECT_EQ(m_page->EnumerateFolders(nullptr, 1), 4);
    EXPECT_EQ(m_page->m_arrFolderPaths.size(), 1);
}

TEST_F(FolderWalksTest, StopDuringEnumerationKeepsWhatWasVisited) {
    const QString path = WriteFixture("stop.pst", TreeR());
    auto hooks = std::make_shared<ProxyHooks>();
    // Clearing the busy flag is the Stop signal. It is raised once A1's full path has been read,
    // and the checks below expect A1 still to be listed and its 3 items counted, while A2 and B
    // are never visited.
    hooks->after = [](const ProxyCall& call, const VARIANT& result) {
        if (call.dispid == store_dispid::kFolderFullPath && result.bstrVal().endsWith("\\A1"))
            theApp.SetBusy(0);
    };
    WithTopFolder(path, [&](CStoreFolder& top) {
        CStoreFolder watched(StoreProxy::Wrap(top.m_lpDispatch, hooks));
        m_page->EnumerateFolders(&watched, 1);
    });
    EXPECT_EQ(m_page->m_arrFolderPaths,
              (QStringList{FolderPath("R"), FolderPath("R", {"A"}), FolderPath("R", {"A", "A1"})}));
    EXPECT_EQ(m_page->m_nTotalItems, 1 + 2 + 3);
}

TEST_F(FolderWalksTest, FolderClassFollowsTheSourceItemClassExactly) {
    // Only six exact item classes give a class argument. Five map IPM.X to IPF.X, and IPM.Journal
    // is passed through as it is. Any difference in case, a trailing space, a sub-class, an IPF
    // input or an empty text gives the missing-argument value.
    const struct {
        const char* itemClass;
        const char* folderClass; // null: the missing-argument value
    } rows[] = {
        {"IPM.Task", "IPF.Task"},
        {"IPM.Note", "IPF.Note"},
        {"IPM.Appointment", "IPF.Appointment"},
        {"IPM.Contact", "IPF.Contact"},
        {"IPM.StickyNote", "IPF.StickyNote"},
        {"IPM.Journal", "IPM.Journal"},
        {"ipm.task", nullptr},
        {"IPM.Note.Custom", nullptr},
        {"IPM.Journal ", nullptr},
        {"IPF.Note", nullptr},
        {"", nullptr},
    };
    for (const auto& row : rows) {
        const VARIANT folderClass = OutputFolderClass(QString::fromLatin1(row.itemClass));
        if (row.folderClass == nullptr) {
            EXPECT_TRUE(folderClass.isMissing()) << row.itemClass;
        } else {
            EXPECT_EQ(folderClass.vt(), VT_BSTR) << row.itemClass;
            EXPECT_EQ(folderClass.bstrVal(), QString::fromLatin1(row.folderClass));
        }
    }
}

TEST_F(FolderWalksTest, CopyRebuildsTheTreeAndReusesExistingFolders) {
    // The source mixes the cases: Journal keeps its own class, Odd's lower-case class and Custom's
    // sub-class give no class, and Sub under Tasks has the default IPM.Note.
    SampleStore source{"Src", Folder({}, 0)};
    source.top.subFolders = {
        Folder("Inbox", 2,
               {Folder("Journal", 1, {}, "IPM.Journal"), Folder("Odd", 0, {}, "ipm.note")}),
        Folder("Tasks", 0, {Folder("Sub", 0)}, "IPM.Task"),
        Folder("Custom", 0, {}, "IPM.Note.Custom")};
    SampleStore output{"Out", Folder({}, 0)};
    output.top.subFolders = {Folder("Tasks", 0, {}, "IPM.Contact")}; // exists, other class
    const QString sourcePath = WriteFixture("src.pst", source);
    const QString outputPath = WriteFixture("out.pst", output);

    const std::vector<CreateCall> creations = CopyTree(sourcePath, outputPath);

    std::vector<std::tuple<QString, VARTYPE, QString>> made;
    for (const CreateCall& call : creations)
        made.emplace_back(call.name, call.classType, call.folderClass);
    // Tasks already exists in the output, so it is not created; only its child Sub is, with
    // IPF.Note. The order is the source pre-order minus the reused folder.
    const std::vector<std::tuple<QString, VARTYPE, QString>> expected = {
        {"Inbox", VT_BSTR, "IPF.Note"}, {"Journal", VT_BSTR, "IPM.Journal"},
        {"Odd", VT_ERROR, ""},          {"Sub", VT_BSTR, "IPF.Note"},
        {"Custom", VT_ERROR, ""},
    };
    EXPECT_EQ(made, expected);

    const SampleStore result = ReadBack(outputPath);
    // Tasks comes first because it was already in the output; the new folders follow in the order
    // they were made.
    EXPECT_EQ(TreeLines(result), (QStringList{"Tasks", "Tasks\\Sub", "Inbox", "Inbox\\Journal",
                                              "Inbox\\Odd", "Custom"}));
    EXPECT_EQ(FindSampleFolder(result.top, {"Tasks"})->itemClass, QStringLiteral("IPM.Contact"))
        << "an existing folder keeps its class";
    // The source holds three items (two in Inbox, one in Journal), yet the output ends up with
    // none.
    EXPECT_EQ(CountSampleItems(result.top), 0) << "the walk copies folders only";
}

TEST_F(FolderWalksTest, FailedCreationLeavesItsSubTreeOutAndGoesOn) {
    SampleStore source{"Src", Folder({}, 0)};
    source.top.subFolders = {Folder("A", 0, {Folder("A1", 0, {Folder("A1x", 0)}), Folder("A2", 0)}),
                             Folder("B", 0, {Folder("B1", 0)})};
    const QString sourcePath = WriteFixture("src.pst", source);
    const QString outputPath = WriteFixture("out.pst", SampleStore{"Out", Folder({}, 0)});

    // Refusing only A gives the retry pattern below. B and B1 are still made, and A's three
    // descendants are counted as not copied without ever being tried.
    const std::vector<CreateCall> creations = CopyTree(sourcePath, outputPath, {"A"});

    QStringList attempted;
    for (const CreateCall& call : creations)
        attempted << call.name;
    // "A" is tried twice (the store call's one retry); nothing below it is tried.
    EXPECT_EQ(attempted, (QStringList{"A", "A", "B", "B1"}));
    EXPECT_EQ(TreeLines(ReadBack(outputPath)), (QStringList{"B", "B\\B1"}));
    EXPECT_EQ(m_page->m_nFoldersNotCopied, 4) << "A with A1, A1x and A2 below it";
}

TEST_F(FolderWalksTest, StopDuringCopyCreatesNothingMore) {
    SampleStore source{"Src", Folder({}, 0)};
    source.top.subFolders = {Folder("A", 0, {Folder("A1", 0), Folder("A2", 0)}), Folder("B", 0)};
    const QString sourcePath = WriteFixture("src.pst", source);
    const QString outputPath = WriteFixture("out.pst", SampleStore{"Out", Folder({}, 0)});

    // The stop comes right after A1 is made, so neither A2 nor the later sibling B is created.
    CopyTree(sourcePath, outputPath, {}, [](const QString& created) {
        if (created == "A1")
            theApp.SetBusy(0);
    });
    EXPECT_EQ(TreeLines(ReadBack(outputPath)), (QStringList{"A", "A\\A1"}));
}

TEST_F(FolderWalksTest, AFolderThatIsItsOwnChildIsWalkedOnce) {
    // The store's top holds a folder that is among its own children. Each path is listed and
    // created once, and the walk still ends; its items total 0.
    const LoopingFolders loop;
    CStoreFolder top(loop.Top());
    EXPECT_EQ(m_page->EnumerateFolders(&top, 1), 0);
    EXPECT_EQ(m_page->m_arrFolderPaths, (QStringList{"\\\\Loop", "\\\\Loop\\A"}));

    const QString outputPath = WriteFixture("out.pst", SampleStore{"Out", Folder({}, 0)});
    RunAsWorker([&] {
        CStoreFolder outputTop;
        const auto outputSession = OpenStoreSession(outputPath, outputTop);
        m_page->CopyFolderTree(&top, &outputTop);
        outputTop.ReleaseDispatch();
        outputSession->EndSession();
    });
    EXPECT_EQ(TreeLines(ReadBack(outputPath)), QStringList{"A"});
}

// Folders are entered by parent and name, and two folders meet only when their full paths
// (the parent's path, a backslash and the name) are equal: a name holding backslashes leads
// down as many levels as it has pieces, an empty name is a level of its own, and letter case
// counts.
TEST(EnteredFoldersTest, TwoFoldersMeetExactlyWhenTheirFullPathsAreEqual) {
    using Entry = CEnteredFolders::Entry;
    // The place number standing for the top folder, which is the parent of every first-level
    // entry.
    constexpr int kTop = CEnteredFolders::kTopPlace;
    const struct {
        const char* what;
        std::vector<std::pair<QStringList, QString>> first; // path of the parent, name
        std::pair<QStringList, QString> second;
        bool bMeet;
    } cases[] = {
        {"a\\b beside a holding b", {{{}, "a"}, {{"a"}, "b"}}, {{}, "a\\b"}, true},
        {"a holding b after a\\b", {{{}, "a\\b"}, {{}, "a"}}, {{"a"}, "b"}, true},
        {"siblings of one name", {{{}, "x"}}, {{}, "x"}, true},
        {"siblings in other case", {{{}, "x"}}, {{}, "X"}, false},
        {"a\\ beside a holding an empty name", {{{}, "a"}, {{"a"}, ""}}, {{}, "a\\"}, true},
        {"the same name one level down", {{{}, "a"}}, {{"a"}, "a"}, false},
        {"a piece of a longer name is no folder", {{{}, "a\\b"}}, {{}, "a"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CEnteredFolders entered;
        // Where each folder entered so far was entered, by its path.
        std::map<QStringList, int> places{{QStringList{}, kTop}};
        // Records the new folder under its parent's path plus its name split on backslashes, so
        // "a\b" is keyed as {"a", "b"}. This lets a later child entry look up that place as a
        // parent.
        const auto enter = [&](const std::pair<QStringList, QString>& folder) {
            const Entry entry = entered.Enter(places.at(folder.first), folder.second);
            places[folder.first + folder.second.split(QLatin1Char('\\'))] = entry.nPlace;
            return entry;
        };
        for (const auto& folder : c.first)
            ASSERT_TRUE(enter(folder).bFirst);
        // A bFirst of false means the entry met a folder already entered, which is what the case's
        // bMeet expects.
        EXPECT_EQ(enter(c.second).bFirst, !c.bMeet);
    }
}
