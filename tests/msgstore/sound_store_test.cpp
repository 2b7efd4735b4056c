// A store that SQLite reads as sound opens, whatever state a killed or starved writer left it
// in: pages still in its -wal, a rollback journal to play back. A store that cannot be read
// here for a reason other than damage says why. A store reached through a link is the file the
// link points to, its side files included. A folder tree too deep to show is refused.

#include "store_test_support.h"
#include "tools/sample_store/sample_store.h"

#include "platform/msgstore/store_database.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <csignal>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kItems = 300;
constexpr qint64 kPageSize = 4096;

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// A number the query answers, on a connection of its own that checkpoints its log on closing.
qint64 numberFrom(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    qint64 answer = -1;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* query = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &query, nullptr) == SQLITE_OK &&
            sqlite3_step(query) == SQLITE_ROW)
            answer = sqlite3_column_int64(query, 0);
        sqlite3_finalize(query);
    }
    sqlite3_close(db);
    return answer;
}

// Commits `sql` and closes without a checkpoint, as a writer killed after its commit leaves a
// store: the changes only in the -wal, with the -shm beside it.
void leaveChangesInLog(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    EXPECT_EQ(sqlite3_exec(db, "PRAGMA wal_autocheckpoint = 0", nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
    ASSERT_GT(QFileInfo(path + QStringLiteral("-wal")).size(), 0);
}

constexpr const char* kCopyEveryItem =
    "INSERT INTO items SELECT NULL, folder_id, message_class, subject, sender_email, "
    "sender_name, receiver_names, sent_time, received_time, expiry_time, flag_state, unread, "
    "sent, body, transport_headers FROM items";

// The page count that the file's own first page states.
qint64 headerPageCount(const QString& path) {
    const QByteArray header = contentOf(path).left(100);
    return qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(header.constData()) + 28);
}

// A checkpoint killed after it wrote the newest first page into the file, before the pages
// past the file's end: the file's header counts more pages than the file holds; the rest are
// in the -wal.
void cutCheckpoint(const QString& path) {
    leaveChangesInLog(path, kCopyEveryItem);
    const QByteArray log = contentOf(path + QStringLiteral("-wal"));
    constexpr qsizetype kLogHeader = 32;
    constexpr qsizetype kFrameHeader = 24;
    ASSERT_EQ(qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(log.constData()) + 8),
              kPageSize);
    QByteArray firstPage;
    for (qsizetype at = kLogHeader; at + kFrameHeader + kPageSize <= log.size();
         at += kFrameHeader + kPageSize)
        if (qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(log.constData()) + at) == 1)
            firstPage = log.mid(at + kFrameHeader, kPageSize);
    ASSERT_EQ(firstPage.size(), kPageSize);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_EQ(file.write(firstPage), kPageSize);
}

// Runs `work` in a child process that exits with its answer (0 for all well).
int inChild(const std::function<int()>& work) {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(work());
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A run on a disk that fills up: its commits fit into the -wal, but the checkpoint as the
// store closes cannot grow the file, after it has written the first page.
constexpr int kAddedOnFullDisk = 40;
void checkpointOnFullDisk(const QString& path) {
    const qint64 limit = QFileInfo(path).size() + 8 * kPageSize;
    const int answer = inChild([&] {
        const rlimit size{rlim_t(limit), rlim_t(limit)};
        ::setrlimit(RLIMIT_FSIZE, &size);
        std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead of ending us
        try {
            auto store = StoreDatabase::open(path);
            store->runInTransaction([&] {
                for (int i = 0; i < kAddedOnFullDisk; ++i)
                    store->insertItem(store->rootFolderId(),
                                      SampleItem::mail(QStringLiteral("added %1").arg(i),
                                                       QStringLiteral("a@b.example"),
                                                       QStringLiteral("x").repeated(6000)),
                                      {});
            });
        } catch (const StoreError&) {
            return 1;
        }
        return 0;
    });
    ASSERT_EQ(answer, 0);
    ASSERT_GT(QFileInfo(path + QStringLiteral("-wal")).size(), 0);
}

// A writer in rollback mode that dies halfway through a change that had to spill pages into
// the file: the file holds part of the change, its journal what the pages held before.
void dieHalfwayInRollbackMode(const QString& path) {
    const QByteArray before = contentOf(path);
    const int answer = inChild([&] {
        sqlite3* db = nullptr;
        if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
            return 1;
        const int rc = sqlite3_exec(db,
                                    "PRAGMA journal_mode = DELETE; PRAGMA cache_size = 4; BEGIN; "
                                    "UPDATE items SET subject = 'half done', body = body || body;",
                                    nullptr, nullptr, nullptr);
        return rc == SQLITE_OK ? 0 : 2; // ends without a commit, the connection left open
    });
    ASSERT_EQ(answer, 0);
    ASSERT_GT(QFileInfo(path + QStringLiteral("-journal")).size(), 0);
    ASSERT_NE(contentOf(path), before) << "no page was spilled into the file";
}

class SoundStoreTest : public StoreServiceTest {
protected:
    QString sampleStore(const QString& name) {
        EXPECT_TRUE(QDir(m_dir.path()).mkpath(name));
        const QString file = path(name + QStringLiteral("/store.pst"));
        SampleStoreOptions options;
        options.items = kItems;
        EXPECT_TRUE(WriteSampleStore(file, options));
        return file;
    }
    // What opening the store raises, or "" when it opens.
    static QString refusalOf(const QString& file) {
        try {
            StoreDatabase::open(file);
            return {};
        } catch (const StoreError& error) {
            return error.message();
        }
    }
    static QStringList beside(const QString& file) {
        return QDir(QFileInfo(file).path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

TEST_F(SoundStoreTest, AStoreThatSqliteReadsAsSoundOpensWithEveryItem) {
    const QString cut = sampleStore(QStringLiteral("cut checkpoint"));
    cutCheckpoint(cut);
    ASSERT_GT(headerPageCount(cut) * kPageSize, QFileInfo(cut).size());
    const QString full = sampleStore(QStringLiteral("full disk"));
    checkpointOnFullDisk(full);
    ASSERT_GT(headerPageCount(full) * kPageSize, QFileInfo(full).size());
    const QString journal = sampleStore(QStringLiteral("hot journal"));
    dieHalfwayInRollbackMode(journal);

    const struct {
        const char* name;
        QString file;
        qint64 items;
    } cases[] = {{"a checkpoint cut short", cut, 2 * kItems},
                 {"a checkpoint on a full disk, then space freed", full, kItems + kAddedOnFullDisk},
                 {"a journal left by a writer that died", journal, kItems}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            auto session = newSession();
            CMessageStore store(openStore(*session, c.file));
            EXPECT_TRUE(store.m_lpDispatch);
            if (store.m_lpDispatch) {
                EXPECT_EQ(ItemsBelow(CStoreFolder(store.GetTopFolder())), c.items);
            }
            session->EndSession();
        }
        EXPECT_EQ(IntegrityCheckOf(c.file), QStringLiteral("ok"));
        EXPECT_EQ(numberFrom(c.file, "SELECT count(*) FROM items"), c.items);
        EXPECT_EQ(numberFrom(c.file, "SELECT count(*) FROM items WHERE subject = 'half done'"), 0);
        EXPECT_EQ(beside(c.file), QStringList{QStringLiteral("store.pst")});
    }
}

// In a folder that cannot be written, a -wal without its -shm cannot be read, and a journal
// left by a writer that died cannot be played back: the store is refused with that reason,
// not as damaged, and every file in the folder stays as it was. Read by an ordinary user, for
// whom the folder's permissions hold.
TEST_F(SoundStoreTest, AStoreThatCannotBeReadHereSaysWhyNotDamage) {
    const QString logWithoutIndex = sampleStore(QStringLiteral("log without index"));
    leaveChangesInLog(logWithoutIndex, "UPDATE store SET display_name = 'Changed'");
    ASSERT_TRUE(QFile::remove(logWithoutIndex + QStringLiteral("-shm")));
    const QString journal = sampleStore(QStringLiteral("journal"));
    dieHalfwayInRollbackMode(journal);

    const struct {
        const char* name;
        QString file;
        QString reason;
    } cases[] = {{"a -wal without its -shm", logWithoutIndex,
                  QStringLiteral("The store's recent changes in \"%1-wal\" cannot be read: their "
                                 "index \"%1-shm\" cannot be made in a folder that cannot be "
                                 "written.")
                      .arg(logWithoutIndex)},
                 {"a journal left by a writer that died", journal, kStoreUnfinishedChange}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = QFileInfo(c.file).path();
        const auto contents = [&] {
            QStringList all;
            for (const QString& name : beside(c.file))
                all << name << QString::fromLatin1(contentOf(QDir(folder).filePath(name)).toHex());
            return all;
        };
        const QStringList before = contents();
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadOther | QFileDevice::ExeOther);
        const QString refusal = InChildWithoutRoot(folder, [&] { return refusalOf(c.file); });
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
        EXPECT_EQ(refusal,
                  QStringLiteral("Cannot open the store \"%1\". %2").arg(c.file, c.reason));
        EXPECT_TRUE(contents() == before);
    }
}

// A store reached through a link, in a folder that cannot be written, with changes still in
// the -wal beside the file the link points to: they are read.
TEST_F(SoundStoreTest, AReadOnlyStoreReachedThroughALinkIsReadWithItsLog) {
    const QString file = sampleStore(QStringLiteral("target"));
    leaveChangesInLog(file, "UPDATE store SET display_name = 'Changed'; DELETE FROM attachments; "
                            "DELETE FROM items;");
    const QString folder = QFileInfo(file).path();
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("links")));
    const QString link = path(QStringLiteral("links/store.pst"));
    ASSERT_TRUE(QFile::link(file, link));
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                      QFileDevice::ReadOther | QFileDevice::ExeOther);
    const QString problem = InChildWithoutRoot(QFileInfo(link).path(), [&] {
        std::unique_ptr<CStoreSession> session;
        CreateStoreSession(session);
        CMessageStore store(openStore(*session, link));
        if (!store.m_lpDispatch)
            return QStringLiteral("not opened");
        CStoreFolder top(store.GetTopFolder());
        return QStringLiteral("%1, %2 items").arg(top.GetName()).arg(ItemsBelow(top));
    });
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(problem, QStringLiteral("Changed, 0 items"));
}

// A store whose folders are nested more than 10,000 levels deep is refused with its own
// reason and stays as it was; 10,000 levels open.
TEST_F(SoundStoreTest, AFolderTreeDeeperThanTenThousandLevelsIsRefused) {
    for (const int depth : {10000, 10001}) {
        SCOPED_TRACE(depth);
        const QString name = QStringLiteral("chain %1").arg(depth);
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(name));
        const QString file = path(name + QStringLiteral("/store.pst"));
        SampleStore fixture;
        fixture.displayName = QStringLiteral("Deep");
        ASSERT_TRUE(WriteStore(file, fixture));
        RunSqlOnStoreFile(
            file,
            QStringLiteral("WITH RECURSIVE chain(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM chain "
                           "WHERE n < %1) INSERT INTO folders (id, parent_id, name, item_class, "
                           "position) SELECT 100 + n, CASE n WHEN 1 THEN (SELECT root_folder_id "
                           "FROM store) ELSE 99 + n END, 'f' || n, 'IPM.Note', 0 FROM chain")
                .arg(depth)
                .toUtf8()
                .constData());
        const QByteArray bytes = contentOf(file);
        if (depth == 10000) {
            auto store = StoreDatabase::open(file);
            EXPECT_TRUE(store->folderPath(100 + depth).endsWith(QStringLiteral("\\f10000")));
            continue;
        }
        EXPECT_EQ(refusalOf(file),
                  QStringLiteral("Cannot open the store \"%1\". %2").arg(file, kStoreTooDeep));
        EXPECT_EQ(contentOf(file), bytes);
        EXPECT_EQ(beside(file), QStringList{QStringLiteral("store.pst")});
    }
}

} // namespace
