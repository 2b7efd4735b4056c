// The effect of each store operation, through the wrappers the program uses, on real files.

#include "store_test_support.h"
#include "tools/sample_store/sample_store.h"

#include "platform/com/ole_date_time.h"

namespace {

// Each test starts from a freshly written fixture file and one open session, so all members reach
// the same store objects. The Inbox and Archive wrappers are looked up once here and read as empty
// only if a test ends the session.
class StoreOperationsTest : public StoreServiceTest {
protected:
    // A store "Mail" with Inbox (two mails, the first with an attachment) and an empty
    // Archive; no Deleted Items, so removing to it has to create it.
    void SetUp() override {
        // The base setup must run first: it initializes COM and checks the temporary folder that
        // file() points into.
        StoreServiceTest::SetUp();
        SampleStore fixture;
        fixture.displayName = QStringLiteral("Mail");
        SampleFolder inbox;
        inbox.name = QStringLiteral("Inbox");
        // The first mail carries every value the later tests read back: an attachment, transport
        // headers, both times and the unread state.
        SampleItem first = SampleItem::mail(QStringLiteral("first"), QStringLiteral("a@x.example"),
                                            QStringLiteral("body one"));
        first.attachments = {{QStringLiteral("a.txt"), QByteArray("alpha")}};
        first.transportHeaders = QStringLiteral("Received: by mx\r\n");
        first.sentTime = 45000.5;
        first.receivedTime = 45000.75;
        first.unread = true;
        // This order fixes the indices used throughout: itemAt with 1 gives "first" and itemAt
        // with 2 gives "second".
        inbox.items = {first, SampleItem::mail(QStringLiteral("second"))};
        SampleFolder archive;
        archive.name = QStringLiteral("Archive");
        // Inbox is added before Archive, so the top folder's children are Inbox at position 1 and
        // Archive at position 2, as PathsAndFolderLookUps expects.
        fixture.top.subFolders = {inbox, archive};
        QString error;
        // The file is fully written before any session opens it, so every session sees the
        // complete fixture.
        ASSERT_TRUE(WriteStore(file(), fixture, &error)) << error.toStdString();
        m_session = newSession();
        // The store is opened with every optional argument missing, as a run opens its source
        // file; a null result stops SetUp at the next assert.
        m_store = CMessageStore(openStore(*m_session, file()));
        ASSERT_TRUE(m_store.m_lpDispatch);
        m_top = CStoreFolder(m_store.GetTopFolder());
        // Both lookups go by name, which ignores letter case, as
        // FolderNamesMatchWithoutRegardToLetterCase shows.
        m_inbox = subFolder(m_top, QStringLiteral("Inbox"));
        m_archive = subFolder(m_top, QStringLiteral("Archive"));
    }
    // Every test of this fixture works on this one file, inside the per-test temporary folder.
    QString file() const { return path(QStringLiteral("mail.pst")); }
    // Reads the file itself, not through the session, so a test sees only what has been committed.
    // On a failed read it records a test failure and returns an empty store, so the caller's
    // lookups still run.
    SampleStore snapshot() const {
        QString error;
        auto store = ReadStoreSnapshot(file(), &error);
        EXPECT_TRUE(store) << error.toStdString();
        return store.value_or(SampleStore{});
    }
    // Looks up a direct child of the top folder by a single name. When the child is absent, the
    // reference points to an empty folder instead, so calls such as items.size() give 0.
    const SampleFolder& folderIn(const SampleStore& store, const QString& name) {
        // It is static so the returned reference stays valid after the call returns.
        static const SampleFolder none;
        const SampleFolder* found = FindSampleFolder(store.top, {name});
        return found ? *found : none;
    }

    // Owns the session; the wrappers below hold objects from it and read as empty once it ends.
    std::unique_ptr<CStoreSession> m_session;
    CMessageStore m_store;
    CStoreFolder m_top;
    CStoreFolder m_inbox;
    CStoreFolder m_archive;
};

// The name comes from the display-name argument when one is given. Otherwise it is the file's base
// name: "archive.pst" shows as "archive", and "no-extension" keeps its whole name.
TEST_F(StoreOperationsTest, OpenMissingPathCreatesAStoreWithTopAndDeletedItems) {
    auto session = newSession();
    const struct {
        const char* file;
        VARIANT displayName;
        const char* expectedName;
    } cases[] = {
        {"archive.pst", VARIANT::missing(), "archive"},
        {"named.PST", VARIANT::fromBstr(QStringLiteral("Shown Name")), "Shown Name"},
        {"no-extension", VARIANT::missing(), "no-extension"},
    };
    // One session opens the three files in turn; EndSession at the end of each pass closes one
    // store before the next is opened.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString target = path(QString::fromUtf8(c.file));
        CMessageStore store(session->OpenPstStore(target, VARIANT::fromI4(1), c.displayName,
                                                  VARIANT::missing(), VARIANT::fromI4(1)));
        ASSERT_TRUE(store.m_lpDispatch);
        EXPECT_EQ(store.GetDisplayName(), QString::fromUtf8(c.expectedName));
        EXPECT_EQ(store.GetFileFormat(), 2);
        CStoreFolder top(store.GetTopFolder());
        // A full path is two backslashes followed by the store's name, so the first case expects
        // two backslashes and then "archive".
        EXPECT_EQ(top.GetFullPath(), QStringLiteral("\\\\") + QString::fromUtf8(c.expectedName));
        CFolderCollection children(top.GetSubFolderCollection());
        // A new store has exactly one child, Deleted Items, found at position 1 because positions
        // count from 1.
        ASSERT_EQ(children.GetCount(), 1);
        EXPECT_EQ(CStoreFolder(children.FindFolder(VARIANT::fromI4(1))).GetName(),
                  QStringLiteral("Deleted Items"));
        session->EndSession();
    }
    // A path in a folder that does not exist creates nothing.
    const QString nowhere = path(QStringLiteral("missing-folder/x.pst"));
    // The missing parent folder is not created on the way either; the next check would fail if
    // opening had made the directory.
    EXPECT_EQ(openStore(*session, nowhere), nullptr);
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(nowhere).path()));
}

TEST_F(StoreOperationsTest, FailedOpenLeavesTheOpenStoreInPlace) {
    // The temporary folder itself is not a store file, so opening it fails, while the store
    // already open in the session stays reachable both as an object and by path.
    EXPECT_EQ(openStore(*m_session, m_dir.path()), nullptr);
    EXPECT_EQ(m_inbox.GetName(), QStringLiteral("Inbox"));
    EXPECT_TRUE(CStoreFolder(m_session->FindFolderByPath(QStringLiteral("\\\\Mail"))).m_lpDispatch);
}

TEST_F(StoreOperationsTest, EndSessionClosesAndTheSameSessionOpensAnother) {
    m_session->EndSession();
    // Objects of the ended store fail cleanly: the wrappers see zero values.
    EXPECT_EQ(m_inbox.GetName(), QString());
    // On a dead object the getters return empty values, while Commit throws.
    EXPECT_THROW(m_inbox.Commit(), CException);
    // The ended store's path no longer resolves.
    EXPECT_EQ(m_session->FindFolderByPath(QStringLiteral("\\\\Mail")), nullptr);

    // The same session opens a new file after the end. The file is created with its Deleted Items
    // folder, which is then found by a path starting with the new store's name.
    CMessageStore other(openStore(*m_session, path(QStringLiteral("other.pst"))));
    ASSERT_TRUE(other.m_lpDispatch);
    CStoreFolder found(m_session->FindFolderByPath(QStringLiteral("\\\\other\\Deleted Items")));
    EXPECT_EQ(found.GetName(), QStringLiteral("Deleted Items"));
    m_session->EndSession();
    // Reopening the fixture file after a second end shows that the earlier end left the file
    // intact under its saved name.
    CMessageStore again(openStore(*m_session, file()));
    EXPECT_EQ(again.GetDisplayName(), QStringLiteral("Mail"));
}

TEST_F(StoreOperationsTest, PathsAndFolderLookUps) {
    EXPECT_EQ(m_inbox.GetFullPath(), QStringLiteral("\\\\Mail\\Inbox"));
    EXPECT_EQ(m_top.GetName(), QStringLiteral("Mail"));
    // Each of these misses: a trailing separator, a partial name, a single leading backslash and
    // an empty path. Names must match whole, and a path must start with two backslashes.
    for (const QString& miss :
         {QStringLiteral("\\\\Mail\\Inbox\\"), QStringLiteral("\\\\Mail\\Inb"),
          QStringLiteral("\\Mail\\Inbox"), QString()})
        EXPECT_EQ(m_session->FindFolderByPath(miss), nullptr) << miss.toStdString();
    CStoreFolder byPath(m_session->FindFolderByPath(QStringLiteral("\\\\Mail\\Archive")));
    EXPECT_EQ(byPath.GetFullPath(), QStringLiteral("\\\\Mail\\Archive"));

    CFolderCollection children(m_top.GetSubFolderCollection());
    ASSERT_EQ(children.GetCount(), 2);
    EXPECT_EQ(CStoreFolder(children.FindFolder(VARIANT::fromI4(2))).GetName(),
              QStringLiteral("Archive"));
    // FindFolder by number counts from 1, so 0 and one past the count of two both give null, as
    // does a name with no folder.
    EXPECT_EQ(children.FindFolder(VARIANT::fromI4(0)), nullptr);
    EXPECT_EQ(children.FindFolder(VARIANT::fromI4(3)), nullptr);
    EXPECT_EQ(children.FindFolder(VARIANT::fromBstr(QStringLiteral("Outbox"))), nullptr);

    // A renamed store moves every path with it.
    m_store.SetDisplayName(QStringLiteral("Renamed"));
    // The inbox wrapper was fetched before the rename, yet it reports the new store name, so each
    // call's path reflects the current name.
    EXPECT_EQ(m_inbox.GetFullPath(), QStringLiteral("\\\\Renamed\\Inbox"));
    // No Commit is made, so SetDisplayName reaches the file at once.
    EXPECT_EQ(snapshot().displayName, QStringLiteral("Renamed"));
}

// Folder names match without regard to letter case, beyond ASCII too, by name and in paths
// (the store's own name included); a folder keeps the case it was created with, and a name
// that differs from a sibling's only in case is taken.
TEST_F(StoreOperationsTest, FolderNamesMatchWithoutRegardToLetterCase) {
    // Both names hold non-ASCII letters; "ß" has the separate capital "ẞ", which the cases below
    // rely on.
    CFolderCollection children(m_inbox.GetSubFolderCollection());
    for (const QString& name : {QStringLiteral("Ärger"), QStringLiteral("Größe")})
        ASSERT_TRUE(CStoreFolder(children.CreateFolder(name, VARIANT::missing())).m_lpDispatch);
    const struct {
        QString asked;
        QString found; // empty: no folder
    } byName[] = {
        {QStringLiteral("ärger"), QStringLiteral("Ärger")},
        {QStringLiteral("ÄRGER"), QStringLiteral("Ärger")},
        {QStringLiteral("GRÖẞE"), QStringLiteral("Größe")},
        {QStringLiteral("größe"), QStringLiteral("Größe")},
        {QStringLiteral("GRÖSSE"), QString()}, // "ß" is not "ss"
        {QStringLiteral("Ärge"), QString()},
    };
    // Each name is tried twice: directly in the Inbox collection, and as the last part of a path
    // whose store and Inbox parts are in mixed case.
    for (const auto& c : byName) {
        SCOPED_TRACE(c.asked.toStdString());
        EXPECT_EQ(CStoreFolder(children.FindFolder(VARIANT::fromBstr(c.asked))).GetName(), c.found);
        CStoreFolder byPath(
            m_session->FindFolderByPath(QStringLiteral("\\\\mAIL\\INBOX\\") + c.asked));
        // A miss gives an empty path, because the wrapper over a null folder returns empty values.
        EXPECT_EQ(byPath.GetFullPath(),
                  c.found.isEmpty() ? QString() : QStringLiteral("\\\\Mail\\Inbox\\") + c.found);
    }
    EXPECT_EQ(CStoreFolder(subFolder(m_top, QStringLiteral("inbox"))).GetFullPath(),
              QStringLiteral("\\\\Mail\\Inbox"));

    // A name that matches an existing sibling apart from case is refused with null, below Inbox
    // and at the top level alike.
    EXPECT_EQ(children.CreateFolder(QStringLiteral("ÄRGER"), VARIANT::missing()), nullptr);
    EXPECT_EQ(CFolderCollection(m_top.GetSubFolderCollection())
                  .CreateFolder(QStringLiteral("ARCHIVE"), VARIANT::missing()),
              nullptr);
    // The refused creates added nothing: Inbox still has two children, and the file lists each
    // folder once, depth first, in the spelling it was created with.
    EXPECT_EQ(children.GetCount(), 2);
    EXPECT_EQ(SampleFolderPaths(snapshot()),
              (QStringList{QStringLiteral("\\\\Mail"), QStringLiteral("\\\\Mail\\Inbox"),
                           QStringLiteral("\\\\Mail\\Inbox\\Ärger"),
                           QStringLiteral("\\\\Mail\\Inbox\\Größe"),
                           QStringLiteral("\\\\Mail\\Archive")}));
}

// A file written before names were matched this way may hold siblings that differ only in
// case: each is still reached by its exact spelling, and a path goes on below whichever of
// them holds the rest of it.
TEST_F(StoreOperationsTest, ExactSpellingWinsAmongSiblingsThatDifferOnlyInCase) {
    // Writes straight into the file a second top-level folder spelled "ARCHIVE", which
    // CreateFolder would refuse; the open store finds it without being reopened.
    RunSqlOnStoreFile(file(), "INSERT INTO folders (parent_id, name, item_class, position) "
                              "SELECT root_folder_id, 'ARCHIVE', 'IPM.Note', 9 FROM store");
    // The exact spelling picks "ARCHIVE" over the earlier "Archive".
    CStoreFolder upper = subFolder(m_top, QStringLiteral("ARCHIVE"));
    ASSERT_EQ(upper.GetName(), QStringLiteral("ARCHIVE"));
    // "Old" exists only below "ARCHIVE", so the last case shows that a lowercase path goes on
    // below the sibling that holds the remaining parts, not the first one in order.
    ASSERT_TRUE(CStoreFolder(CFolderCollection(upper.GetSubFolderCollection())
                                 .CreateFolder(QStringLiteral("Old"), VARIANT::missing()))
                    .m_lpDispatch);
    const struct {
        QString asked;
        QString found;
    } cases[] = {
        {QStringLiteral("\\\\Mail\\Archive"), QStringLiteral("\\\\Mail\\Archive")},
        {QStringLiteral("\\\\Mail\\ARCHIVE"), QStringLiteral("\\\\Mail\\ARCHIVE")},
        {QStringLiteral("\\\\Mail\\archive"),
         QStringLiteral("\\\\Mail\\Archive")}, // first in order
        {QStringLiteral("\\\\Mail\\archive\\old"), QStringLiteral("\\\\Mail\\ARCHIVE\\Old")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked.toStdString());
        EXPECT_EQ(CStoreFolder(m_session->FindFolderByPath(c.asked)).GetFullPath(), c.found);
    }
    // Lookup by name in a collection also prefers the exact spelling.
    EXPECT_EQ(subFolder(m_top, QStringLiteral("Archive")).GetFullPath(),
              QStringLiteral("\\\\Mail\\Archive"));
}

TEST_F(StoreOperationsTest, CreateFolderWithAndWithoutClass) {
    CFolderCollection children(m_inbox.GetSubFolderCollection());
    // Each case gives a class to pass and the item class to expect. "IPF.Task" gives items of
    // class "IPM.Task", while "IPM.Journal" and "Custom" are kept as given.
    const struct {
        const char* name;
        VARIANT folderClass;
        const char* itemClass;
    } cases[] = {
        {"Plain", VARIANT::missing(), "IPM.Note"}, // the parent's kind
        {"Jobs", VARIANT::fromBstr(QStringLiteral("IPF.Task")), "IPM.Task"},
        {"Log", VARIANT::fromBstr(QStringLiteral("IPM.Journal")), "IPM.Journal"},
        {"Odd", VARIANT::fromBstr(QStringLiteral("Custom")), "Custom"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The returned folder is usable at once, and its Commit must not throw even though nothing
        // in it changed.
        CStoreFolder folder(children.CreateFolder(QString::fromUtf8(c.name), c.folderClass));
        EXPECT_EQ(folder.GetItemClass(), QString::fromUtf8(c.itemClass));
        EXPECT_EQ(folder.GetFullPath(),
                  QStringLiteral("\\\\Mail\\Inbox\\") + QString::fromUtf8(c.name));
        EXPECT_NO_THROW(folder.Commit());
    }
    // Four cases make four children.
    EXPECT_EQ(children.GetCount(), 4);
    // A second folder of the same name is refused.
    EXPECT_EQ(children.CreateFolder(QStringLiteral("Plain"), VARIANT::missing()), nullptr);
    // Without a class, a folder below a task folder is a task folder too.
    CStoreFolder jobs = subFolder(m_inbox, QStringLiteral("Jobs"));
    // "Sub" gets no class, so its item class comes from its parent "Jobs", as the next check
    // shows.
    CStoreFolder sub(CFolderCollection(jobs.GetSubFolderCollection())
                         .CreateFolder(QStringLiteral("Sub"), VARIANT::missing()));
    EXPECT_EQ(sub.GetItemClass(), QStringLiteral("IPM.Task"));
    // The snapshot counts only Inbox's direct children, so "Sub" below "Jobs" does not add to the
    // four.
    EXPECT_EQ(FindSampleFolder(snapshot().top, {QStringLiteral("Inbox")})->subFolders.size(), 4u);
}

TEST_F(StoreOperationsTest, NewItemAndPropertyWritesWaitForCommit) {
    CItemCollection items(m_archive.GetItemCollection());
    // The new item takes the class passed in and exists only in the session; nothing reaches the
    // file before Commit.
    CStoreItem item(items.CreateItem(VARIANT::fromBstr(QStringLiteral("IPM.Task"))));
    EXPECT_EQ(item.GetMessageClass(), QStringLiteral("IPM.Task"));
    item.SetFlagState(6);
    EXPECT_EQ(folderIn(snapshot(), QStringLiteral("Archive")).items.size(), 0u);
    item.Commit();
    ASSERT_EQ(folderIn(snapshot(), QStringLiteral("Archive")).items.size(), 1u);
    EXPECT_EQ(folderIn(snapshot(), QStringLiteral("Archive")).items[0].flagState, 6);

    // An existing item follows the same rule: its new expiry and flag stay unsaved until Commit.
    CStoreItem first = itemAt(CItemCollection(m_inbox.GetItemCollection()), 1);
    const DATE expiry = COleDateTime(2030, 1, 2, 3, 4, 5);
    first.SetExpiryDate(expiry);
    first.SetFlagState(6);
    EXPECT_EQ(folderIn(snapshot(), QStringLiteral("Inbox")).items[0].flagState, 0);
    first.Commit();
    // It is copied out, since the snapshot holding it is a temporary.
    const SampleItem saved = folderIn(snapshot(), QStringLiteral("Inbox")).items[0];
    EXPECT_EQ(saved.flagState, 6);
    EXPECT_EQ(saved.expiryTime, expiry);
    EXPECT_EQ(saved.body, QStringLiteral("body one")); // untouched values survive the write
    EXPECT_EQ(saved.attachments.size(), 1u);
}

TEST_F(StoreOperationsTest, ItemValuesAndStates) {
    CStoreItem first = itemAt(CItemCollection(m_inbox.GetItemCollection()), 1);
    EXPECT_EQ(first.GetSubject(), QStringLiteral("first"));
    EXPECT_EQ(first.GetText(), QStringLiteral("body one"));
    EXPECT_EQ(first.GetSenderEmail(), QStringLiteral("a@x.example"));
    // The fixture's sent and received times come back unchanged through GetSendingTime and
    // GetFilterDate.
    EXPECT_EQ(first.GetSendingTime(), 45000.5);
    EXPECT_EQ(first.GetFilterDate(), 45000.75);
    // Flag A reads TRUE for the unread fixture mail, and flag B reads FALSE. The save below shows
    // that A writes the unread state and B writes the sent state.
    EXPECT_EQ(first.GetCopiedFlagA(), TRUE);
    EXPECT_EQ(first.GetCopiedFlagB(), FALSE);
    EXPECT_EQ(CAttachmentCollection(first.GetAttachmentCollection()).GetCount(), 1);
    first.SetCopiedFlagA(FALSE);
    first.SetCopiedFlagB(TRUE);
    first.Commit();
    const SampleItem saved = folderIn(snapshot(), QStringLiteral("Inbox")).items[0];
    EXPECT_FALSE(saved.unread);
    EXPECT_TRUE(saved.sent);
}

// A body written before the headers are asked for keeps its value; the headers stay as saved.
TEST_F(StoreOperationsTest, ABodyWrittenBeforeTheTextsAreReadKeepsItsValue) {
    CStoreItem first = itemAt(CItemCollection(m_inbox.GetItemCollection()), 1);
    // Puts the new body through the raw dispatch interface, with no wrapper setter, before
    // anything has read the item's texts.
    COleDispatchDriver(first).InvokeHelper(0xB, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr,
                                           {VARIANT::fromBstr(QStringLiteral("new body"))});
    IUnknown* message = first.GetMapiMessage(); // reads the headers
    ASSERT_NE(message, nullptr);
    // The caller owns the returned message and releases it.
    message->Release();
    EXPECT_EQ(first.GetText(), QStringLiteral("new body"));
    first.Commit();
    const SampleItem saved = folderIn(snapshot(), QStringLiteral("Inbox")).items[0];
    EXPECT_EQ(saved.body, QStringLiteral("new body"));
    // The commit keeps the headers as saved, even though the item read them after its body had
    // changed.
    EXPECT_EQ(saved.transportHeaders, QStringLiteral("Received: by mx\r\n"));
}

// The count comes with the item's row; a commit that replaces the attachments changes it.
TEST_F(StoreOperationsTest, AttachmentCountFollowsTheAttachmentsACommitSaves) {
    const CItemCollection items(m_inbox.GetItemCollection());
    const auto count = [](const CStoreItem& item) {
        return CAttachmentCollection(item.GetAttachmentCollection()).GetCount();
    };
    CStoreItem first = itemAt(items, 1);
    CStoreItem second = itemAt(items, 2);
    EXPECT_EQ(count(first), 1);
    EXPECT_EQ(count(second), 0);

    // Copying the first item onto the second one gives the second one attachment once it commits.
    first.CopyInto(VARIANT::fromDispatch(second.m_lpDispatch));
    second.Commit();
    EXPECT_EQ(count(second), 1);

    CStoreItem unsaved(CItemCollection(m_archive.GetItemCollection())
                           .CreateItem(VARIANT::fromBstr(QStringLiteral("IPM.Note"))));
    // Copying an unsaved item that has no attachments onto the first item empties the first item's
    // attachments at its commit. Fresh fetches of both items agree.
    unsaved.CopyInto(VARIANT::fromDispatch(first.m_lpDispatch));
    first.Commit();
    EXPECT_EQ(count(first), 0);
    EXPECT_EQ(count(itemAt(items, 1)), 0);
    EXPECT_EQ(count(itemAt(items, 2)), 1);
}

TEST_F(StoreOperationsTest, CopyIntoFolderSavesACopyWithAttachments) {
    CStoreItem first = itemAt(CItemCollection(m_inbox.GetItemCollection()), 1);
    // The Archive is committed before the snapshot is read. The copy must then equal the Inbox
    // item in every compared value, while the Inbox keeps both of its items.
    const CStoreItem copy(first.CopyIntoFolder(VARIANT::fromDispatch(m_archive.m_lpDispatch)));
    m_archive.Commit();
    const SampleStore after = snapshot();
    ASSERT_EQ(folderIn(after, QStringLiteral("Archive")).items.size(), 1u);
    EXPECT_EQ(folderIn(after, QStringLiteral("Archive")).items[0],
              folderIn(after, QStringLiteral("Inbox")).items[0]);
    EXPECT_EQ(folderIn(after, QStringLiteral("Inbox")).items.size(), 2u);
    // The call gives back the copy itself, which the store names apart from its original.
    EXPECT_EQ(copy.GetEntryId(),
              QString::number(folderIn(after, QStringLiteral("Archive")).items[0].id, 16));
    EXPECT_NE(copy.GetEntryId(), first.GetEntryId());
}

// The new-PST copy: a new item in another file becomes a copy at its commit.
TEST_F(StoreOperationsTest, CopyIntoNewItemOfAnotherStoreIsSavedAtCommit) {
    // A separate session opens the output file, as a run writes a new store beside the one it
    // reads.
    auto output = newSession();
    const QString outFile = path(QStringLiteral("out.pst"));
    CMessageStore outStore(output->OpenPstStore(outFile, VARIANT::fromI4(1),
                                                VARIANT::fromBstr(QStringLiteral("Mail")),
                                                VARIANT::missing(), VARIANT::fromI4(1)));
    CStoreFolder outTop(outStore.GetTopFolder());
    CItemCollection outItems(outTop.GetItemCollection());

    CStoreItem source = itemAt(CItemCollection(m_inbox.GetItemCollection()), 1);
    // The new item takes the source's message class, so the copy can equal the source.
    CStoreItem copy(outItems.CreateItem(VARIANT::fromBstr(source.GetMessageClass())));
    copy.CopyInto(VARIANT::fromDispatch(copy.m_lpDispatch)); // onto itself: nothing happens
    source.CopyInto(VARIANT::fromDispatch(copy.m_lpDispatch));
    // The two states are set again on the copy before it commits, in the order a run uses.
    copy.SetCopiedFlagA(source.GetCopiedFlagA());
    copy.SetCopiedFlagB(source.GetCopiedFlagB());
    // Nothing is in the output file before Commit.
    EXPECT_EQ(ReadStoreSnapshot(outFile)->top.items.size(), 0u);
    copy.Commit();
    const auto saved = ReadStoreSnapshot(outFile);
    ASSERT_EQ(saved->top.items.size(), 1u);
    // The saved copy equals the source item as it is stored.
    EXPECT_EQ(saved->top.items[0], folderIn(snapshot(), QStringLiteral("Inbox")).items[0]);
}

TEST_F(StoreOperationsTest, MoveIntoIsOneStep) {
    CStoreItem first = itemAt(CItemCollection(m_inbox.GetItemCollection()), 1);
    // A move within one store returns the moved item, which the caller releases.
    IDispatch* moved = first.MoveInto(m_archive.m_lpDispatch);
    ASSERT_NE(moved, nullptr);
    moved->Release();
    m_archive.Commit();
    EXPECT_EQ(subjectsIn(m_archive), QStringList{QStringLiteral("first")});
    EXPECT_EQ(subjectsIn(m_inbox), QStringList{QStringLiteral("second")});
    // The attachment travels with the move.
    EXPECT_EQ(folderIn(snapshot(), QStringLiteral("Archive")).items[0].attachments.size(), 1u);
}

// Between two stores a move is a copy and then a delete. When the delete fails (here: another
// session deleted the item meanwhile) the copy is taken back, so the wrapper's second attempt
// cannot leave the item twice in the target.
TEST_F(StoreOperationsTest, MoveBetweenStoresAndItsFailure) {
    auto other = newSession();
    CMessageStore otherStore(openStore(*other, path(QStringLiteral("other.pst"))));
    CStoreFolder target(otherStore.GetTopFolder());
    CItemCollection inboxItems(m_inbox.GetItemCollection());
    // Moving the second item shows the normal path first: it leaves the Inbox and appears in the
    // other store's top folder.
    if (IDispatch* moved = itemAt(inboxItems, 2).MoveInto(target.m_lpDispatch))
        moved->Release();
    EXPECT_EQ(subjectsIn(target), QStringList{QStringLiteral("second")});
    EXPECT_EQ(subjectsIn(m_inbox), QStringList{QStringLiteral("first")});

    CStoreItem first = itemAt(inboxItems, 1);
    first.GetText(); // every value is in hand, so the move needs nothing more from the file
    if (IUnknown* message = first.GetMapiMessage())
        message->Release();
    // A third session opens the same file and deletes the first item for good, so the first item's
    // wrapper now holds an item that the file no longer has.
    auto meanwhile = newSession();
    CMessageStore(openStore(*meanwhile, file())).GetDisplayName();
    const CStoreFolder inboxThere(meanwhile->FindFolderByPath(QStringLiteral("\\\\Mail\\Inbox")));
    itemAt(CItemCollection(inboxThere.GetItemCollection()), 1).Remove(VARIANT::fromInt(2));

    // The failed move returns null, and the target still holds only "second", so the copy made
    // before the delete was taken back.
    EXPECT_EQ(first.MoveInto(target.m_lpDispatch), nullptr);
    EXPECT_EQ(subjectsIn(target), QStringList{QStringLiteral("second")});
    // Read again from the file, the Inbox count shows the other session's delete.
    EXPECT_EQ(itemCount(m_inbox), 0);
}

TEST_F(StoreOperationsTest, RemoveModes) {
    CItemCollection items(m_inbox.GetItemCollection());
    // Mode 1 moves to Deleted Items, creating the folder when it is missing.
    itemAt(items, 2).Remove(VARIANT::fromInt(1));
    // Found by path, the new folder sits directly below the store's top.
    CStoreFolder deleted(m_session->FindFolderByPath(QStringLiteral("\\\\Mail\\Deleted Items")));
    ASSERT_TRUE(deleted.m_lpDispatch);
    EXPECT_EQ(subjectsIn(deleted), QStringList{QStringLiteral("second")});
    // Mode 2 deletes for good, attachments included.
    itemAt(items, 1).Remove(VARIANT::fromInt(2));
    EXPECT_EQ(itemCount(m_inbox), 0);
    // After both removes, the file holds one item in all: the one in Deleted Items.
    const SampleStore after = snapshot();
    EXPECT_EQ(CountSampleItems(after.top), 1);
    EXPECT_EQ(folderIn(after, QStringLiteral("Deleted Items")).items.size(), 1u);
}

// The scan's pattern: count once, then fetch 1..count while removing some of them.
// The entry id is what tells a second listing of one item from another item: the same text on
// every fetch of an item, from any collection, and a different one for every other item.
TEST_F(StoreOperationsTest, EntryIdNamesEachSavedItemAlone) {
    const CItemCollection items(m_inbox.GetItemCollection());
    const QString first = itemAt(items, 1).GetEntryId();
    const QString second = itemAt(items, 2).GetEntryId();
    EXPECT_FALSE(first.isEmpty());
    EXPECT_NE(first, second);
    EXPECT_EQ(itemAt(items, 1).GetEntryId(), first);
    // A fresh collection over the same folder gives the same id at the same position.
    EXPECT_EQ(itemAt(CItemCollection(m_inbox.GetItemCollection()), 1).GetEntryId(), first);

    CItemCollection archived(m_archive.GetItemCollection());
    CStoreItem made(archived.CreateItem(VARIANT::fromBstr(QStringLiteral("IPM.Note"))));
    EXPECT_TRUE(made.GetEntryId().isEmpty()) << "not saved yet";
    // Commit gives the item its id, which differs from both Inbox items.
    made.Commit();
    const QString madeId = made.GetEntryId();
    EXPECT_FALSE(madeId.isEmpty());
    EXPECT_NE(madeId, first);
    EXPECT_NE(madeId, second);
}

TEST_F(StoreOperationsTest, SnapshotKeepsIndicesWhileItemsLeave) {
    // Six committed items get their subjects through a raw dispatch put, and GetSubject reads them
    // back as "1" to "6".
    CItemCollection fill(m_archive.GetItemCollection());
    for (int i = 0; i < 6; ++i) {
        CStoreItem item(fill.CreateItem(VARIANT::fromBstr(QStringLiteral("IPM.Note"))));
        COleDispatchDriver(item).InvokeHelper(0, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr,
                                              {VARIANT::fromBstr(QString::number(i + 1))});
        item.Commit();
    }
    CItemCollection items(m_archive.GetItemCollection());
    // The count is taken once, and the loop keeps fetching by the original positions while items
    // leave.
    const LONG count = items.GetCount();
    ASSERT_EQ(count, 6);
    QStringList visited;
    for (LONG i = 1; i <= count; ++i) {
        CStoreItem item = itemAt(items, static_cast<std::uint32_t>(i));
        visited.append(item.GetSubject());
        // Traced: positions 3 and 6 are deleted and 1 and 4 move to Inbox, so 2 and 5 stay. All
        // six subjects are still visited in order because the collection keeps the positions it
        // had at the count.
        if (i % 3 == 0)
            item.Remove(VARIANT::fromInt(2));
        else if (i % 3 == 1)
            item.MoveInto(m_inbox.m_lpDispatch)->Release();
    }
    EXPECT_EQ(visited, (QStringList{"1", "2", "3", "4", "5", "6"}));
    // Position 7 lies past the six that were counted.
    EXPECT_EQ(items.GetItemAt(VARIANT::fromUI4(7)), nullptr);
    EXPECT_EQ(subjectsIn(m_archive), (QStringList{"2", "5"}));
    // An item deleted elsewhere after the count can no longer be fetched.
    EXPECT_EQ(items.GetItemAt(VARIANT::fromUI4(3)), nullptr);
}

TEST_F(StoreOperationsTest, TwoSessionsShareOneFile) {
    // A second session on the same file sees a commit made through the first one without
    // reopening, and the reverse also holds.
    auto second = newSession();
    CMessageStore again(openStore(*second, file()));
    CStoreFolder archive(second->FindFolderByPath(QStringLiteral("\\\\Mail\\Archive")));
    CStoreItem item(CItemCollection(archive.GetItemCollection())
                        .CreateItem(VARIANT::fromBstr(QStringLiteral("IPM.Note"))));
    item.Commit();
    // The item committed by the second session is counted through the first session's Archive
    // wrapper.
    EXPECT_EQ(itemCount(m_archive), 1);
    itemAt(CItemCollection(m_archive.GetItemCollection()), 1).Remove(VARIANT::fromInt(2));
    // The delete made through the first session is seen by the second session's wrapper.
    EXPECT_EQ(itemCount(archive), 0);
}

} // namespace
