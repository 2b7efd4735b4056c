// A store file that another program replaces (a rename over it) or removes while the service
// holds it: no change reaches the file now at the path, every change from then on fails with
// its own reason, and the file at the path and what stands beside it stay as the other program
// left them. A new store made where a removed file's -wal and -shm were left does not adopt
// them.

#include "store_test_support.h"
#include "tools/sample_store/sample_store.h"

#include "platform/msgstore/store_database.h"
#include "platform/msgstore/store_file_lock.h"

#include <QDir>
#include <cstdio>
#include <future>
#include <thread>

namespace {

constexpr int kItems = 20;

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// What the store changes that a test makes raise, or "" when the change is made.
QString failureOf(const std::function<void()>& change) {
    try {
        change();
        return {};
    } catch (const StoreError& error) {
        return error.message();
    }
}

enum class OtherProgram { Replaces, Removes };

class ReplacedFile : public StoreServiceTest {
protected:
    void SetUp() override {
        StoreServiceTest::SetUp();
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("store")));
        SampleStore fixture;
        fixture.displayName = QStringLiteral("Mail");
        SampleFolder inbox;
        inbox.name = QStringLiteral("Inbox");
        for (int i = 1; i <= kItems; ++i)
            inbox.items.push_back(SampleItem::mail(QStringLiteral("item %1").arg(i)));
        fixture.top.subFolders = {inbox};
        ASSERT_TRUE(WriteStore(file(), fixture));
        // The other program's intact copy of the file, kept elsewhere until it moves it in.
        ASSERT_TRUE(QFile::copy(file(), path(QStringLiteral("backup.pst"))));
        m_original = contentOf(file());
    }
    QString file() const { return path(QStringLiteral("store/mail.pst")); }
    QStringList besideFile() const {
        return QDir(path(QStringLiteral("store"))).entryList(QDir::Files | QDir::Hidden);
    }
    qint64 inboxId(StoreDatabase& store) {
        return *store.folderByPath(QStringLiteral("\\\\Mail\\Inbox"));
    }
    void actAsOtherProgram() {
        if (m_other == OtherProgram::Replaces)
            ASSERT_EQ(std::rename(QFile::encodeName(path(QStringLiteral("backup.pst"))).constData(),
                                  QFile::encodeName(file()).constData()),
                      0);
        else
            ASSERT_TRUE(QFile::remove(file()));
    }
    // The path holds the other program's file exactly, whole, with nothing beside it; or,
    // removed, nothing at all.
    void expectLeftAsTheOtherProgramLeftIt() {
        if (m_other == OtherProgram::Removes) {
            EXPECT_EQ(besideFile(), QStringList{});
            return;
        }
        EXPECT_EQ(besideFile(), QStringList{QStringLiteral("mail.pst")});
        EXPECT_TRUE(contentOf(file()) == m_original);
        EXPECT_EQ(IntegrityCheckOf(file()), QStringLiteral("ok"));
    }

    OtherProgram m_other = OtherProgram::Replaces;
    QByteArray m_original;
};

class ReplacedFileTest : public ReplacedFile, public ::testing::WithParamInterface<OtherProgram> {
protected:
    void SetUp() override {
        ReplacedFile::SetUp();
        m_other = GetParam();
    }
};

INSTANTIATE_TEST_SUITE_P(Other, ReplacedFileTest,
                         ::testing::Values(OtherProgram::Replaces, OtherProgram::Removes));

TEST_P(ReplacedFileTest, EveryChangeAfterItFailsAndNothingReachesTheNewFile) {
    {
        auto store = StoreDatabase::open(file());
        const std::vector<qint64> items = store->itemIds(inboxId(*store));
        ASSERT_EQ(items.size(), std::size_t{kItems});
        // Committed to the file it holds, in the log beside the path.
        store->deleteItem(items[0]);
        actAsOtherProgram();
        EXPECT_EQ(failureOf([&] { store->deleteItem(items[1]); }), kStoreReplaced);
        EXPECT_EQ(failureOf([&] { store->moveItem(items[2], store->rootFolderId()); }),
                  kStoreReplaced);
        EXPECT_EQ(failureOf([&] {
                      store->createFolder(store->rootFolderId(), QStringLiteral("Dups"),
                                          QStringLiteral("IPM.Note"));
                  }),
                  kStoreReplaced);
        // What it holds can still be read.
        EXPECT_EQ(store->itemIds(inboxId(*store)).size(), std::size_t{kItems - 1});
        expectLeftAsTheOtherProgramLeftIt();
    }
    expectLeftAsTheOtherProgramLeftIt();
}

// No change after the other program's act: the close alone must leave the path alone.
TEST_P(ReplacedFileTest, ClosingLeavesThePathAsTheOtherProgramLeftIt) {
    {
        auto store = StoreDatabase::open(file());
        store->deleteItem(store->itemIds(inboxId(*store)).front());
        actAsOtherProgram();
    }
    expectLeftAsTheOtherProgramLeftIt();
}

// Reached through a link, the store is the file the link points to: SQLite keeps the -wal and
// -shm beside that file, and they go with it when another program replaces or removes it.
TEST_P(ReplacedFileTest, AStoreReachedThroughALinkIsTheFileItPointsTo) {
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("links")));
    const QString link = path(QStringLiteral("links/mail.pst"));
    ASSERT_TRUE(QFile::link(file(), link));
    {
        auto store = StoreDatabase::open(link);
        EXPECT_EQ(store->path(), link);
        const std::vector<qint64> items = store->itemIds(inboxId(*store));
        store->deleteItem(items[0]);
        actAsOtherProgram();
        EXPECT_EQ(failureOf([&] { store->deleteItem(items[1]); }), kStoreReplaced);
    }
    expectLeftAsTheOtherProgramLeftIt();
}

// Opened again while the first opening still holds the replaced file, the path gives the new
// file as it is, not the new file with the old one's log applied to it.
TEST_F(ReplacedFile, OpeningThePathAgainGivesTheNewFileAsItIs) {
    auto held = StoreDatabase::open(file());
    held->deleteItem(held->itemIds(inboxId(*held)).front());
    actAsOtherProgram();
    {
        auto reopened = StoreDatabase::open(file());
        EXPECT_EQ(reopened->itemIds(inboxId(*reopened)).size(), std::size_t{kItems});
    }
    EXPECT_EQ(failureOf([&] { held->deleteItem(held->itemIds(inboxId(*held)).front()); }),
              kStoreReplaced);
    held.reset();
    EXPECT_EQ(besideFile(), QStringList{QStringLiteral("mail.pst")});
    EXPECT_EQ(IntegrityCheckOf(file()), QStringLiteral("ok"));
    EXPECT_EQ(ReadStoreSnapshot(file())->top.subFolders.front().items.size(), std::size_t{kItems});
}

// A -wal and -shm left where their file was removed (its writer killed) belong to no store: a
// new store made at that path is whole and holds only what it was given.
TEST_F(StoreServiceTest, NewStoreDoesNotAdoptTheSideFilesOfARemovedOne) {
    const QString file = path(QStringLiteral("out.pst"));
    const QString wal = file + QStringLiteral("-wal");
    const QString shm = file + QStringLiteral("-shm");
    {
        auto store = StoreDatabase::create(file, QStringLiteral("Old"));
        for (int i = 0; i < kItems; ++i)
            store->insertItem(store->rootFolderId(), SampleItem::mail(QStringLiteral("old")), {});
        // As a killed writer leaves them: the log with its changes, and the shared index.
        ASSERT_TRUE(QFile::copy(wal, wal + QStringLiteral(".kept")));
        ASSERT_TRUE(QFile::copy(shm, shm + QStringLiteral(".kept")));
    }
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QFile::rename(wal + QStringLiteral(".kept"), wal));
    ASSERT_TRUE(QFile::rename(shm + QStringLiteral(".kept"), shm));

    {
        auto store = StoreDatabase::create(file, QStringLiteral("New"));
        store->insertItem(store->rootFolderId(), SampleItem::mail(QStringLiteral("new")), {});
    }
    EXPECT_EQ(IntegrityCheckOf(file), QStringLiteral("ok"));
    const auto after = ReadStoreSnapshot(file);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->displayName, QStringLiteral("New"));
    ASSERT_EQ(after->top.items.size(), 1u);
    EXPECT_EQ(after->top.items.front().subject, QStringLiteral("new"));
}

// Opening one file looks at every lock this process holds, while other threads may release
// theirs: a lock whose last holder lets go meanwhile is released outside the registry's mutex.
TEST_F(StoreServiceTest, OpeningWhileAnotherThreadReleasesItsFileNeverHangs) {
    const QString first = path(QStringLiteral("first.pst"));
    const QString second = path(QStringLiteral("second.pst"));
    for (const QString& name : {first, second}) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    constexpr int kRounds = 20000;
    const auto openAndRelease = [](const QString& name) {
        for (int i = 0; i < kRounds; ++i)
            StoreFileLock::acquire(name);
    };
    auto done = std::async(std::launch::async, [&] {
        std::thread other(openAndRelease, first);
        openAndRelease(second);
        other.join();
    });
    if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        ADD_FAILURE() << "opening hung";
        std::_Exit(1); // the threads cannot be joined
    }
}

} // namespace
