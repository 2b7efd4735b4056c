// The in-place folder scan on real store files: each action's effect on the store, the
// report lines and counts, the progress bar, the date filter, Stop, a failing target folder.

#include "engine/scan_in_place.h"
#include "tests/common/wait_until.h"
#include "tests/engine/engine_test_support.h"
#include "tests/engine/store_proxy.h"

#include <QDateTime>
#include <QProgressBar>

#include <algorithm>
#include <mutex>

namespace {

// The name given to each fixture store, and the first element of every FolderPath the tests scan.
const QString kStore = QStringLiteral("Mail");
// SetUp makes this the sub-folder name for the copy and move actions, so the tests look for
// repeats under a child of this name.
const QString kDups = QStringLiteral("Dups");

// A mail whose subject makes its key; the body tells copies apart.
SampleItem Mail(const QString& subject, const QString& body, DATE received = 41338.5) {
    // Every mail has the same sender, so with subject comparison on (see SetUp) the subject alone
    // decides whether two mails are repeats.
    SampleItem item = SampleItem::mail(subject, QStringLiteral("ann@example.org"), body);
    item.receivedTime = received;
    return item;
}

// A null folder yields an empty list, so a folder absent from the read-back store compares equal
// to QStringList() in the expectations.
QStringList Bodies(const SampleFolder* folder) {
    QStringList bodies;
    if (folder != nullptr)
        for (const SampleItem& item : folder->items)
            bodies << item.body;
    return bodies;
}

// As with Bodies, a null folder gives an empty list, so "no sub-folder was made" and "the folder
// is missing" both read as empty.
QStringList SubFolderNames(const SampleFolder* folder) {
    QStringList names;
    if (folder != nullptr)
        for (const SampleFolder& sub : folder->subFolders)
            names << sub.name;
    return names;
}

// The top folder holds no items; the given folders become its direct children, in the given order.
SampleStore StoreWithFolders(std::vector<SampleFolder> folders) {
    SampleStore store{kStore, {}};
    store.top.subFolders = std::move(folders);
    return store;
}

// The folder has no sub-folders; a test that needs one assigns subFolders afterwards.
SampleFolder Folder(const QString& name, std::vector<SampleItem> items) {
    SampleFolder folder;
    folder.name = name;
    folder.items = std::move(items);
    return folder;
}

// These are the two report lines a successful scan writes for one folder, in this order;
// multi-folder tests concatenate one pair per folder.
QStringList ScanLines(int total, int duplicates) {
    return {QStringLiteral("Total number of emails in folder: %1").arg(total),
            QStringLiteral("Number of duplicate items found: %1").arg(duplicates)};
}

// Watches a scan through a proxy: which items it fetched, by index.
struct FetchLog {
    // Guards indices, since hooks may record a fetch while the test body reads or adds to the log.
    std::mutex mutex;
    std::vector<std::uint32_t> indices;
};

std::shared_ptr<ProxyHooks> LogFetches(FetchLog& log) {
    auto hooks = std::make_shared<ProxyHooks>();
    // IDispatch passes arguments in reverse order, so rgvarg.back() is the Item call's first
    // argument, the index; returning nullopt lets the call reach the store unchanged.
    hooks->before = [&log](const ProxyCall& call) -> std::optional<HRESULT> {
        if (call.role == ProxyRole::ItemCollection &&
            call.dispid == store_dispid::kCollectionItem && !call.params->rgvarg.empty()) {
            const std::lock_guard lock(log.mutex);
            log.indices.push_back(call.params->rgvarg.back().ulVal());
        }
        return std::nullopt;
    };
    return hooks;
}

class ScanInPlaceTest : public EngineTest {
protected:
    // Scans the folders in order; with `clearKeysPerFolder` the seen keys start empty in
    // each (duplicates within a folder), else they carry over (across the file).
    void Scan(const QString& path, const QStringList& folders, bool clearKeysPerFolder = true,
              std::shared_ptr<ProxyHooks> hooks = nullptr) {
        // As a run does for each store file: entry ids name items within one store only.
        m_page->m_placedItems.clear();
        // WithFolders opens the file and hands each named folder to the lambda in list order.
        WithFolders(path, folders, [&](CStoreFolder& folder) {
            // Clearing here makes each folder's first occurrence of a key its kept item; without
            // it, a key seen in an earlier folder marks the later one as a repeat.
            if (clearKeysPerFolder)
                m_page->m_mapSeenKeys.clear();
            if (hooks) {
                // The scan runs on the wrapper, so every store call it makes passes through the
                // hooks first.
                CStoreFolder watched(StoreProxy::Wrap(folder.m_lpDispatch, hooks));
                m_page->ScanFolderInPlace(watched);
            } else {
                m_page->ScanFolderInPlace(folder);
            }
        });
    }
    // The bar shows a worker's latest position shortly after it was set.
    bool BarReaches(int position) const {
        // Polls the bar rather than reading it once; false means the position never appeared
        // within WaitUntil's wait.
        return WaitUntil([&] { return m_page->m_ctrlProgress->value() == position; });
    }
    void SetUp() override {
        EngineTest::SetUp();
        // Turns on subject comparison, which the fixtures rely on: items sharing a subject are
        // repeats.
        theApp.m_bCompareSubject = 1;
        theApp.m_strSubFolderName = kDups;
    }
};

} // namespace

// Runs one folder per action on a fresh file and checks where the two repeats end up.
TEST_F(ScanInPlaceTest, EachActionOnTheRepeatsOfAFolder) {
    // Effect names the outcome each row expects to see in the store after the scan.
    enum class Effect { Removed, InDeletedItems, Expired, Flagged, CopiedToSub, MovedToSub, None };
    const struct {
        int action;
        Effect effect;
    } rows[] = {
        {ActionDeletePermanently, Effect::Removed},
        {ActionMarkAsExpire, Effect::Expired},
        {ActionMoveToDeletedFolder, Effect::InDeletedItems},
        {ActionPutFlag, Effect::Flagged},
        {ActionCopyToSubFolder, Effect::CopiedToSub},
        {ActionMoveToSubFolder, Effect::MovedToSub},
        {6, Effect::None},
        {-1, Effect::None},
    };
    // Two repeats of "A" among five items, so that removals shift later items.
    const std::vector<SampleItem> items = {Mail("A", "a1"), Mail("A", "a2"), Mail("B", "b1"),
                                           Mail("A", "a3"), Mail("C", "c1")};
    const QStringList all = {"a1", "a2", "b1", "a3", "c1"};
    const QStringList kept = {"a1", "b1", "c1"};
    const QStringList repeats = {"a2", "a3"};

    // Each row writes its own file, so the effects of one action never show up in the next row's
    // read-back; action -1 gives "action0.pst".
    for (const auto& row : rows) {
        SCOPED_TRACE(row.action);
        const QString path =
            WriteFixture(QStringLiteral("action%1.pst").arg(row.action + 1),
                         StoreWithFolders({Folder("Inbox", items), Folder("Deleted Items", {})}));
        theApp.m_nAction = row.action;
        // Clearing the report makes ReportLines hold only this row's lines.
        m_page->m_ctrlReport->clear();
        FetchLog fetches;
        // The one-second margin on both sides allows for the expiry being cut to whole seconds,
        // which can place it just before the moment the scan began.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        Scan(path, {FolderPath(kStore, {"Inbox"})}, true, LogFetches(fetches));
        const QDateTime after = QDateTime::currentDateTime().addSecs(1);

        // Every row, including the two out-of-range actions, reports five items and two repeats:
        // counting does not depend on the action.
        EXPECT_EQ(ReportLines(), ScanLines(5, 2));
        // Indices are 1-based, and the same sequence is expected whether or not the action removes
        // items from the folder.
        EXPECT_EQ(fetches.indices, (std::vector<std::uint32_t>{1, 2, 3, 4, 5}))
            << "every counted item fetched once, in order";
        // The bar's range is set from the folder's item count, 5 here.
        EXPECT_EQ(m_page->m_ctrlProgress->maximum(), 5);
        EXPECT_TRUE(BarReaches(5));

        const SampleStore result = ReadBack(path);
        const SampleFolder* inbox = FindSampleFolder(result.top, {"Inbox"});
        ASSERT_NE(inbox, nullptr);
        const QStringList deleted = Bodies(FindSampleFolder(result.top, {"Deleted Items"}));
        const QStringList inSub = Bodies(FindSampleFolder(result.top, {"Inbox", kDups}));
        // These are the three effects that take the repeats out of the Inbox; copying, expiring,
        // flagging and no action leave all five there.
        const bool removedFromInbox = row.effect == Effect::Removed ||
                                      row.effect == Effect::InDeletedItems ||
                                      row.effect == Effect::MovedToSub;
        EXPECT_EQ(Bodies(inbox), removedFromInbox ? kept : all);
        EXPECT_EQ(deleted, row.effect == Effect::InDeletedItems ? repeats : QStringList());
        const bool toSub = row.effect == Effect::CopiedToSub || row.effect == Effect::MovedToSub;
        EXPECT_EQ(inSub, toSub ? repeats : QStringList());
        // The sub-folder is created only by the copy and move actions.
        EXPECT_EQ(SubFolderNames(inbox), toSub ? QStringList{kDups} : QStringList());

        for (const SampleItem& item : inbox->items) {
            const bool repeat = repeats.contains(item.body);
            const bool expired = repeat && row.effect == Effect::Expired;
            if (expired) {
                // expiryTime is a DATE; it is converted so that it can be compared with the
                // bracketing times.
                const QDateTime expiry = COleDateTime(item.expiryTime).ToQDateTime();
                EXPECT_TRUE(expiry >= before && expiry <= after)
                    << item.body.toStdString() << " expires " << expiry.toString().toStdString();
                EXPECT_EQ(expiry.time().msec(), 0) << "whole seconds";
            } else {
                EXPECT_EQ(item.expiryTime, 0.0) << item.body.toStdString();
            }
            // Only the repeats carry the flag value, and only for the flag action; kept items stay
            // at 0 in every row.
            EXPECT_EQ(item.flagState, repeat && row.effect == Effect::Flagged ? 6 : 0)
                << item.body.toStdString();
        }
    }
}

// Three folders: two repeats, none, one; checks that the sub-folder appears only where repeats
// exist.
TEST_F(ScanInPlaceTest, SubFolderOnlyWhereThereAreRepeatsAndMadeOnce) {
    theApp.m_nAction = ActionMoveToSubFolder;
    const QString path = WriteFixture(
        "sub.pst",
        StoreWithFolders({Folder("Inbox", {Mail("A", "a1"), Mail("A", "a2"), Mail("A", "a3")}),
                          Folder("Sent Items", {Mail("B", "b1"), Mail("C", "c1")}),
                          Folder("Drafts", {Mail("D", "d1"), Mail("D", "d2")})}));
    Scan(path, {FolderPath(kStore, {"Inbox"}), FolderPath(kStore, {"Sent Items"}),
                FolderPath(kStore, {"Drafts"})});

    // Inbox: 3 items, 2 repeats; Sent Items: 2 and 0; Drafts: 2 and 1.
    EXPECT_EQ(ReportLines(), ScanLines(3, 2) + ScanLines(2, 0) + ScanLines(2, 1));
    const SampleStore result = ReadBack(path);
    EXPECT_EQ(Bodies(FindSampleFolder(result.top, {"Inbox"})), QStringList{"a1"});
    EXPECT_EQ(SubFolderNames(FindSampleFolder(result.top, {"Inbox"})), QStringList{kDups});
    EXPECT_EQ(Bodies(FindSampleFolder(result.top, {"Inbox", kDups})), (QStringList{"a2", "a3"}));
    // Sent Items had no repeats, so no sub-folder was created for it.
    EXPECT_EQ(SubFolderNames(FindSampleFolder(result.top, {"Sent Items"})), QStringList());
    EXPECT_EQ(Bodies(FindSampleFolder(result.top, {"Drafts", kDups})), QStringList{"d2"});
    // The bar reflects the last folder scanned, Drafts with two items, not a running total across
    // folders.
    EXPECT_TRUE(BarReaches(2));
}

// The sub-folder's name is matched as the store matches folder names, without regard to
// letter case: repeats go into the "Dups" an Inbox already has when the name is "dups".
TEST_F(ScanInPlaceTest, SubFolderOfTheSameNameInAnotherCaseTakesTheRepeats) {
    theApp.m_nAction = ActionMoveToSubFolder;
    theApp.m_strSubFolderName = QStringLiteral("dups");
    SampleFolder inbox = Folder("Inbox", {Mail("A", "a1"), Mail("A", "a2"), Mail("A", "a3")});
    // The existing "Dups" already holds z1, so the test can show that the repeats join it.
    inbox.subFolders = {Folder(kDups, {Mail("Z", "z1")})};
    const QString path = WriteFixture("case.pst", StoreWithFolders({inbox}));
    Scan(path, {FolderPath(kStore, {"Inbox"})});

    EXPECT_EQ(ReportLines(), ScanLines(3, 2));
    const SampleStore result = ReadBack(path);
    // Only the one existing sub-folder remains; no second folder named "dups" was created.
    EXPECT_EQ(SubFolderNames(FindSampleFolder(result.top, {"Inbox"})), QStringList{kDups});
    EXPECT_EQ(Bodies(FindSampleFolder(result.top, {"Inbox", kDups})),
              (QStringList{"a2", "a3", "z1"}));
}

// The seen keys are not cleared between folders, so repeats are found across folders.
TEST_F(ScanInPlaceTest, KeysCarryOverFoldersWhenNotCleared) {
    const QString path = WriteFixture(
        "across.pst", StoreWithFolders({Folder("Inbox", {Mail("A", "a1"), Mail("B", "b1")}),
                                        Folder("Archive", {Mail("A", "a2"), Mail("C", "c1")})}));
    Scan(path, {FolderPath(kStore, {"Inbox"}), FolderPath(kStore, {"Archive"})}, false);

    // Inbox has no repeats, but Archive's A matches the A already seen in the Inbox, giving one
    // repeat there.
    EXPECT_EQ(ReportLines(), ScanLines(2, 0) + ScanLines(2, 1));
    const SampleStore result = ReadBack(path);
    // With the action left as the fixture sets it, the cross-folder repeat a2 is gone from
    // Archive.
    EXPECT_EQ(Bodies(FindSampleFolder(result.top, {"Archive"})), QStringList{"c1"});
    // Three keys in all: A and B from the Inbox, and C from Archive.
    EXPECT_EQ(m_page->m_mapSeenKeys.size(), 3u);
}

TEST_F(ScanInPlaceTest, FoldersWithoutItemsWriteNothing) {
    const QString path = WriteFixture(
        "empty.pst", StoreWithFolders({Folder("Empty", {}), Folder("Inbox", {Mail("A", "a1")})}));
    // Fails the folder's Items property, so the scan gets no item collection for the Inbox.
    auto noItemCollection = std::make_shared<ProxyHooks>();
    noItemCollection->before = [](const ProxyCall& call) -> std::optional<HRESULT> {
        if (call.role == ProxyRole::Folder && call.dispid == store_dispid::kFolderItems)
            return E_FAIL;
        return std::nullopt;
    };
    // A range and position are set in advance so that any change either scan makes to the bar
    // would be seen.
    m_page->SetProgressRange(0, 10);
    m_page->SetProgressPos(7);

    Scan(path, {FolderPath(kStore, {"Empty"})});
    Scan(path, {FolderPath(kStore, {"Inbox"})}, true, noItemCollection);

    // Neither the empty folder nor the one whose items could not be read writes a report line.
    EXPECT_EQ(ReportLines(), QStringList());
    EXPECT_EQ(m_page->m_ctrlProgress->maximum(), 10);
    EXPECT_EQ(m_page->m_ctrlProgress->value(), 7);
}

TEST_F(ScanInPlaceTest, ItemsOutsideEveryDateRangeAreNeitherKeyedNorCounted) {
    // 1 March 2013 00:00 to 31 March 2013 00:00, both ends inclusive.
    const DATE start = 41334.0;
    const DATE end = 41364.0;
    theApp.m_arrDateRanges = {DateRange{COleDateTime(start), COleDateTime(end)}};
    // 1.0 / 86400 is one second as a fraction of a day, so "before" and "after" lie just outside
    // the range.
    const QString path = WriteFixture(
        "dates.pst",
        StoreWithFolders({Folder("Inbox", {Mail("A", "before", start - 1.0 / 86400),
                                           Mail("A", "at start", start), Mail("A", "at end", end),
                                           Mail("A", "after", end + 1.0 / 86400),
                                           Mail("B", "inside", 41340.0)})}));
    Scan(path, {FolderPath(kStore, {"Inbox"})});

    // The first item lies outside: "at start" is the first occurrence, "at end" the repeat.
    EXPECT_EQ(ReportLines(), ScanLines(5, 1));
    EXPECT_EQ(Bodies(FindSampleFolder(ReadBack(path).top, {"Inbox"})),
              (QStringList{"before", "at start", "after", "inside"}));
    EXPECT_TRUE(BarReaches(5));
    // Only A and B are keyed; "before" and "after" add no key even though they share A's subject.
    EXPECT_EQ(m_page->m_mapSeenKeys.size(), 2u);
}

TEST_F(ScanInPlaceTest, DateRangesAreInclusiveAtFullPrecision) {
    const COleDateTime start(2013, 3, 1, 12, 0, 0);
    const COleDateTime end(2013, 3, 5, 12, 0, 0);
    // A null date and an invalid one each test how the range check treats a date without a usable
    // value.
    COleDateTime nullDate;
    nullDate.SetStatus(COleDateTime::null);
    COleDateTime invalidDate(start.GetDate());
    invalidDate.SetStatus(COleDateTime::invalid);
    const COleDateTimeSpan second(0, 0, 0, 1);

    // The range list is still empty at this point, and an empty list lets every date through.
    EXPECT_TRUE(m_page->IsDateInRanges(COleDateTime(0.0))) << "no ranges: everything passes";

    // The second range starts and ends at the same instant, so only that exact time falls inside
    // it.
    theApp.m_arrDateRanges = {DateRange{start, end}, DateRange{COleDateTime(2014, 1, 1, 0, 0, 0),
                                                               COleDateTime(2014, 1, 1, 0, 0, 0)}};
    const struct {
        const char* what;
        COleDateTime value;
        bool inRange;
    } rows[] = {
        {"start", start, true},
        {"end", end, true},
        {"inside", COleDateTime(2013, 3, 3, 0, 0, 0), true},
        {"a second before the start", start - second, false},
        {"a second after the end", end + second, false},
        {"the one instant of a second range", COleDateTime(2014, 1, 1, 0, 0, 0), true},
        {"just after that instant", COleDateTime(2014, 1, 1, 0, 0, 1), false},
        {"invalid value", invalidDate, false},
        {"null value", nullDate, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(m_page->IsDateInRanges(row.value), row.inRange) << row.what;

    // Equality holds between two null values.
    theApp.m_arrDateRanges = {DateRange{nullDate, end}};
    EXPECT_TRUE(m_page->IsDateInRanges(nullDate));
    EXPECT_FALSE(m_page->IsDateInRanges(COleDateTime(2013, 3, 3, 0, 0, 0)))
        << "a null start orders with nothing";
}

// Five copies of one subject; Stop arrives during the second fetch.
TEST_F(ScanInPlaceTest, StopEndsTheLoopAfterTheCurrentItemAndStillCloses) {
    const QString path = WriteFixture(
        "stop.pst",
        StoreWithFolders({Folder("Inbox", {Mail("A", "a1"), Mail("A", "a2"), Mail("A", "a3"),
                                           Mail("A", "a4"), Mail("A", "a5")})}));
    // Stop is pressed while item 2 is being fetched: that item is still finished, and the
    // loop ends before item 3.
    FetchLog fetches;
    auto hooks = LogFetches(fetches);
    // The original logging hook is captured by value before being replaced, so the new hook calls
    // it without calling itself.
    hooks->before = [&fetches, logFetch = hooks->before](const ProxyCall& call) {
        const std::optional<HRESULT> result = logFetch(call);
        // The lock is taken only after logFetch returns, because logFetch locks the same
        // non-recursive mutex.
        const std::lock_guard lock(fetches.mutex);
        // After the second index has been logged, clearing the busy state acts as Stop.
        if (fetches.indices.size() == 2)
            theApp.SetBusy(0);
        return result;
    };
    Scan(path, {FolderPath(kStore, {"Inbox"})}, true, hooks);

    // Item 3 is never fetched: the loop checks for Stop between items.
    EXPECT_EQ(fetches.indices, (std::vector<std::uint32_t>{1, 2}));
    // The total is still five, and the one repeat seen before Stop, a2, is counted.
    EXPECT_EQ(ReportLines(), ScanLines(5, 1));
    // The bar still goes to the end of the folder's range after Stop.
    EXPECT_TRUE(BarReaches(5));
    EXPECT_EQ(Bodies(FindSampleFolder(ReadBack(path).top, {"Inbox"})),
              (QStringList{"a1", "a3", "a4", "a5"}));
}

TEST_F(ScanInPlaceTest, FailingTargetCommitEndsOnlyThatFolderWithItsFailureLine) {
    theApp.m_nAction = ActionCopyToSubFolder;
    const QString path = WriteFixture(
        "commit.pst",
        StoreWithFolders({Folder("Inbox", {Mail("A", "a1"), Mail("A", "a2"), Mail("A", "a3")}),
                          Folder("Sent Items", {Mail("B", "b1"), Mail("B", "b2")})}));
    // Folder commits fail in the Inbox only; item commits are left alone.
    auto hooks = std::make_shared<ProxyHooks>();
    // Both are atomic because the hook and the test body each read and change them.
    std::atomic<int> failedCommits{0};
    std::atomic<bool> inInbox{true};
    hooks->before = [&](const ProxyCall& call) -> std::optional<HRESULT> {
        if (inInbox && call.role == ProxyRole::Folder && call.dispid == store_dispid::kCommit) {
            ++failedCommits;
            return E_FAIL;
        }
        return std::nullopt;
    };
    int progressAfterInbox = -1;
    // This repeats Scan by hand so that progress can be recorded after the Inbox and inInbox
    // turned off before Sent Items.
    WithFolders(path, {FolderPath(kStore, {"Inbox"}), FolderPath(kStore, {"Sent Items"})},
                [&](CStoreFolder& folder) {
                    m_page->m_mapSeenKeys.clear();
                    CStoreFolder watched(StoreProxy::Wrap(folder.m_lpDispatch, hooks));
                    m_page->ScanFolderInPlace(watched);
                    if (inInbox)
                        progressAfterInbox = m_page->GetProgressPos();
                    // From here on, folder commits pass, so Sent Items scans normally.
                    inInbox = false;
                });

    // The single failed commit shows the scan neither retried it nor went on to commit again in
    // the Inbox.
    EXPECT_EQ(failedCommits, 1) << "made once, without a retry";
    // The bar stays at the first repeat, position 1, rather than being moved to the folder's end.
    EXPECT_EQ(progressAfterInbox, 1) << "the bar stays where the Inbox's scan ended";
    // The failure line takes the place of the repeat count; 0x80004005 is the value of E_FAIL,
    // which the hook returned.
    EXPECT_EQ(ReportLines(),
              QStringList({"Total number of emails in folder: 3",
                           "Items that could not be processed in this folder: 2 (The store call "
                           "failed with status 0x80004005.)"}) +
                  ScanLines(2, 1));
    const SampleStore result = ReadBack(path);
    // The copy before the failed commit stays; the third item was never reached, and the
    // failure line counts it with the second.
    EXPECT_EQ(Bodies(FindSampleFolder(result.top, {"Inbox", kDups})), QStringList{"a2"});
    // The Inbox failure did not carry over: Sent Items copies its repeat as usual.
    EXPECT_EQ(Bodies(FindSampleFolder(result.top, {"Sent Items", kDups})), QStringList{"b2"});
}
