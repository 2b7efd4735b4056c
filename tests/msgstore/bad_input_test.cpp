// Files that are not stores we can open are refused cleanly: a failure from the call, the
// file byte for byte as it was, and nothing new beside it. A store another program has open is
// refused as in use, and a store this program may only read opens read-only.

#include "store_test_support.h"
#include "tests/common/other_program.h"
#include "tools/sample_store/sample_store.h"

#include "platform/msgstore/store_database.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The first column of the first row, as text.
QString queryText(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    QString answer;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* query = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &query, nullptr) == SQLITE_OK &&
            sqlite3_step(query) == SQLITE_ROW)
            answer =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)));
        sqlite3_finalize(query);
    }
    sqlite3_close(db);
    return answer;
}

// Leaves the index of items by folder as it is while one item moves to another folder, so the
// index no longer matches its table; SQLite's quick check does not see this.
void staleFolderIndex(const QString& path) {
    const QString rootPage =
        queryText(path, "SELECT rootpage FROM sqlite_schema WHERE name = 'items_by_folder'");
    const QString sql =
        queryText(path, "SELECT quote(sql) FROM sqlite_schema WHERE name = 'items_by_folder'");
    RunSqlOnStoreFile(path, "PRAGMA writable_schema = ON;"
                            "DELETE FROM sqlite_schema WHERE name = 'items_by_folder';");
    RunSqlOnStoreFile(path, "UPDATE items SET folder_id = (SELECT max(folder_id) FROM items) "
                            "WHERE id = (SELECT min(id) FROM items WHERE folder_id < "
                            "(SELECT max(folder_id) FROM items));");
    RunSqlOnStoreFile(
        path, QStringLiteral("PRAGMA writable_schema = ON; INSERT INTO sqlite_schema VALUES "
                             "('index', 'items_by_folder', 'items', %1, %2);")
                  .arg(rootPage, sql)
                  .toUtf8()
                  .constData());
}

// The index record of a key (a column's value, a row's id), each from 2 to 32767, as SQLite
// writes it for our indexes, which end in the row id: the header's size and the serial types
// (one- or two-byte integers), then the values, big-endian; the row id comes twice, as the
// indexed column and as the row's key.
QByteArray indexRecord(qint64 value, qint64 rowId) {
    QByteArray header(1, '\x04');
    QByteArray values;
    for (const qint64 number : {value, rowId, rowId}) {
        const bool oneByte = number < 128;
        header.append(oneByte ? '\x01' : '\x02');
        if (!oneByte)
            values.append(static_cast<char>(number >> 8));
        values.append(static_cast<char>(number & 0xFF));
    }
    return header + values;
}

using IndexKey = std::pair<qint64, qint64>;

// Rewrites entries of a small index (one that fits in its root page) in place, as flipped bits
// would: each `from` key becomes its `to` key, of the same length, and no other byte changes.
void rewriteIndexEntries(const QString& path, const char* index,
                         const std::vector<std::pair<IndexKey, IndexKey>>& changes) {
    const qint64 pageSize = queryText(path, "PRAGMA page_size").toLongLong();
    const QByteArray rootQuery =
        QByteArray("SELECT rootpage FROM sqlite_schema WHERE name = '") + index + '\'';
    const qint64 rootPage = queryText(path, rootQuery.constData()).toLongLong();
    ASSERT_GT(rootPage, 1);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek((rootPage - 1) * pageSize));
    QByteArray page = file.read(pageSize);
    ASSERT_EQ(page.at(0), '\x0A') << "the index does not fit in one page";
    for (const auto& [from, to] : changes) {
        const QByteArray before = indexRecord(from.first, from.second);
        const QByteArray after = indexRecord(to.first, to.second);
        ASSERT_EQ(before.size(), after.size());
        const qsizetype at = page.indexOf(before);
        ASSERT_GE(at, 0) << "no entry " << from.first << ", " << from.second;
        ASSERT_EQ(page.indexOf(before, at + 1), -1);
        page.replace(at, after.size(), after);
    }
    ASSERT_TRUE(file.seek((rootPage - 1) * pageSize));
    ASSERT_EQ(file.write(page), pageSize);
}

// The items' folder index names item 192 three times, and items 152 and 232 (in the same
// folder) not at all: the number of entries and the sum of their keys stay as they were.
void folderIndexNamingOneItemThrice(const QString& path) {
    const qint64 folder =
        queryText(path, "SELECT folder_id FROM items WHERE id = 192").toLongLong();
    ASSERT_EQ(queryText(path, "SELECT count(DISTINCT folder_id) FROM items "
                              "WHERE id IN (152, 192, 232)"),
              QStringLiteral("1"));
    rewriteIndexEntries(path, "items_by_folder",
                        {{{folder, 152}, {folder, 192}}, {{folder, 232}, {folder, 192}}});
}

// One bit flipped in each of two entries of the attachments' index, one key up and one down,
// so that their number and sum stay as they were.
void attachmentIndexWithFlippedBits(const QString& path) {
    const qint64 itemOf40 =
        queryText(path, "SELECT item_id FROM attachments WHERE id = 40").toLongLong();
    const qint64 itemOf61 =
        queryText(path, "SELECT item_id FROM attachments WHERE id = 61").toLongLong();
    rewriteIndexEntries(path, "attachments_by_item",
                        {{{itemOf40, 40}, {itemOf40, 41}}, {{itemOf61, 61}, {itemOf61, 60}}});
}

// Flips a few bits at a time in pages past the first (item bodies fill most of a store) until
// SQLite's full integrity check fails: a bit in a body's text alone is still a sound file.
void flipBitsInBodyPages(const QString& path) {
    QRandomGenerator random(7);
    const qint64 pageSize = queryText(path, "PRAGMA page_size").toLongLong();
    for (int round = 0;
         round < 50 && queryText(path, "PRAGMA integrity_check") == QLatin1StringView("ok");
         ++round) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const qint64 pages = file.size() / pageSize;
        for (int flip = 0; flip < 4; ++flip) {
            const qint64 offset = (1 + random.bounded(pages - 1)) * pageSize +
                                  random.bounded(static_cast<int>(pageSize));
            file.seek(offset);
            char byte = 0;
            file.getChar(&byte);
            file.seek(offset);
            file.putChar(static_cast<char>(byte ^ (1 << random.bounded(8))));
        }
    }
    ASSERT_NE(queryText(path, "PRAGMA integrity_check"), QLatin1StringView("ok"));
}

class BadInputTest : public StoreServiceTest {
protected:
    // Each case lives in a folder of its own, so "nothing new beside it" can be checked.
    QString caseFile(const QString& name) {
        QDir(m_dir.path()).mkdir(name);
        return m_dir.filePath(name + QStringLiteral("/store.pst"));
    }
    // One folder of mails with an attachment each: items and attachments are numbered in
    // order, so every index is small and its keys are known.
    QString numberedStore(const QString& name, int items) {
        const QString file = caseFile(name);
        SampleStore store;
        store.displayName = QStringLiteral("store");
        SampleFolder inbox;
        inbox.name = QStringLiteral("Inbox");
        for (int i = 1; i <= items; ++i) {
            SampleItem item = SampleItem::mail(QStringLiteral("item %1").arg(i));
            item.attachments = {{QStringLiteral("a.txt"), QByteArray(1, 'a')}};
            inbox.items.push_back(item);
        }
        store.top.subFolders = {inbox};
        EXPECT_TRUE(WriteStore(file, store));
        return file;
    }
    QString sampleStore(const QString& name, int items = 300) {
        const QString file = caseFile(name);
        SampleStoreOptions options;
        options.items = items;
        EXPECT_TRUE(WriteSampleStore(file, options));
        return file;
    }
    // The raw status and description of OpenPstStore, and what the wrapper returns.
    void expectRefused(const QString& file, QLatin1StringView reason = {}) {
        const QStringList before = QDir(QFileInfo(file).path()).entryList(QDir::AllEntries);
        const QByteArray bytes = contentOf(file);

        auto session = newSession();
        EXPECT_EQ(openStore(*session, file), nullptr);
        EXPECT_EQ(session->FindFolderByPath(QStringLiteral("\\\\store")), nullptr);
        DISPPARAMS params;
        params.rgvarg = {VARIANT::fromBstr(file)};
        VARIANT result;
        EXCEPINFO exception;
        EXPECT_EQ(session->m_lpDispatch->Invoke(0x6002001F, DISPATCH_METHOD, &params, &result,
                                                &exception),
                  DISP_E_EXCEPTION);
        EXPECT_TRUE(exception.bstrDescription.contains(file))
            << exception.bstrDescription.toStdString();
        EXPECT_TRUE(exception.bstrDescription.endsWith(reason))
            << exception.bstrDescription.toStdString();
        session.reset();

        EXPECT_EQ(contentOf(file), bytes);
        EXPECT_EQ(QDir(QFileInfo(file).path()).entryList(QDir::AllEntries), before);
    }
};

TEST_F(BadInputTest, RefusedFilesStayExactlyAsTheyWere) {
    const QString empty = caseFile(QStringLiteral("empty"));
    writeBytes(empty, {});

    const QString noise = caseFile(QStringLiteral("noise"));
    QByteArray random(8192, Qt::Uninitialized);
    for (char& byte : random)
        byte = static_cast<char>(QRandomGenerator::global()->bounded(256));
    writeBytes(noise, random);

    const QString truncated = sampleStore(QStringLiteral("truncated"));
    QFile(truncated).resize(QFileInfo(truncated).size() / 2);
    const QString cutMidPage = sampleStore(QStringLiteral("cut"));
    QFile(cutMidPage).resize(5000);

    const QString foreign = caseFile(QStringLiteral("foreign"));
    RunSqlOnStoreFile(foreign, "CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT);"
                               "INSERT INTO notes (text) VALUES ('not a store');");
    const QString foreignWal = caseFile(QStringLiteral("foreign-wal"));
    RunSqlOnStoreFile(foreignWal,
                      "PRAGMA journal_mode = WAL; CREATE TABLE t (x); INSERT INTO t VALUES (1);");

    const QString newer = sampleStore(QStringLiteral("newer"), 20);
    RunSqlOnStoreFile(newer, "PRAGMA user_version = 2");

    const QString hollow = caseFile(QStringLiteral("hollow"));
    RunSqlOnStoreFile(hollow, "PRAGMA application_id = 1448365395; PRAGMA user_version = 1;"
                              "CREATE TABLE other (x);");

    const QString folder = caseFile(QStringLiteral("folder"));
    QDir().mkdir(folder);

    const QString selfParent = sampleStore(QStringLiteral("self-parent"), 20);
    RunSqlOnStoreFile(selfParent, "UPDATE folders SET parent_id = id "
                                  "WHERE id = (SELECT root_folder_id FROM store);");
    const QString cycle = sampleStore(QStringLiteral("cycle"), 20);
    RunSqlOnStoreFile(cycle, "UPDATE folders SET parent_id = CASE id WHEN 3 THEN 4 ELSE 3 END "
                             "WHERE id IN (3, 4);");
    const QString staleIndex = sampleStore(QStringLiteral("stale-index"));
    staleFolderIndex(staleIndex);
    const QString thrice = numberedStore(QStringLiteral("thrice"), 300);
    folderIndexNamingOneItemThrice(thrice);
    const QString flippedIndex = numberedStore(QStringLiteral("flipped-index"), 100);
    attachmentIndexWithFlippedBits(flippedIndex);
    const QString flipped = sampleStore(QStringLiteral("flipped"), 2000);
    flipBitsInBodyPages(flipped);
    const QString endlessView = sampleStore(QStringLiteral("view"), 20);
    RunSqlOnStoreFile(
        endlessView,
        "DROP TABLE attachments; DROP TABLE items; CREATE VIEW items AS WITH RECURSIVE "
        "n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT i AS id, 1 AS folder_id, "
        "'IPM.Note' AS message_class, '' AS subject FROM n;");
    const QString trigger = sampleStore(QStringLiteral("trigger"), 20);
    RunSqlOnStoreFile(trigger, "CREATE TRIGGER spread AFTER DELETE ON items BEGIN "
                               "DELETE FROM items; END;");
    const QString extraTable = sampleStore(QStringLiteral("extra"), 20);
    RunSqlOnStoreFile(extraTable, "CREATE TABLE notes (x);");
    const QString extraColumn = sampleStore(QStringLiteral("column"), 20);
    RunSqlOnStoreFile(extraColumn, "ALTER TABLE items ADD COLUMN note TEXT;");

    const QLatin1StringView damaged = kStoreDamaged;
    const struct {
        const char* name;
        QString file;
        QLatin1StringView reason;
    } cases[] = {{"empty file", empty, {}},
                 {"random bytes", noise, {}},
                 {"truncated store", truncated, damaged},
                 {"store cut inside a page", cutMidPage, damaged},
                 {"foreign database", foreign, {}},
                 {"foreign database in WAL mode", foreignWal, {}},
                 {"newer schema", newer, QLatin1StringView("newer version of this program.")},
                 {"our id without our tables", hollow, damaged},
                 {"directory", folder, {}},
                 {"top folder its own parent", selfParent, damaged},
                 {"two folders each the other's parent", cycle, damaged},
                 {"index that no longer matches its table", staleIndex, damaged},
                 {"an index naming one item three times", thrice, damaged},
                 {"bit flips in the attachments' index", flippedIndex, damaged},
                 {"bit flips in body pages", flipped, damaged},
                 {"items replaced by an endless view", endlessView, damaged},
                 {"a trigger", trigger, damaged},
                 {"a table of its own", extraTable, damaged},
                 {"a column of its own", extraColumn, damaged}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectRefused(c.file, c.reason);
    }
    QString why;
    EXPECT_FALSE(ReadStoreSnapshot(newer, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("newer"))) << why.toStdString();
}

// Refused by the permission check, also when the tests run as root: then the open is made
// by a child process that has given up root.
TEST_F(BadInputTest, UnreadableFileIsRefused) {
    const QString file = sampleStore(QStringLiteral("unreadable"), 20);
    ASSERT_TRUE(QFile(file).setPermissions(QFileDevice::WriteOwner));
    if (::geteuid() != 0) {
        expectRefused(file);
        return;
    }
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner | QFileDevice::ExeOther);
    QFile::setPermissions(QFileInfo(file).path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                              QFileDevice::ExeOther | QFileDevice::ReadOther |
                              QFileDevice::WriteOther);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int code = 3;
        if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
            std::unique_ptr<CStoreSession> session;
            code = CreateStoreSession(session) && openStore(*session, file) == nullptr ? 0 : 1;
        }
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(QDir(QFileInfo(file).path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("store.pst")});
}

// A named pipe is no store: it is refused at once instead of waiting for a writer that never
// comes. Should the open wait all the same, the guard below plays the writer so the test ends.
TEST_F(BadInputTest, NamedPipeIsRefusedWithoutWaiting) {
    const QString pipe = caseFile(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    auto refused = std::async(std::launch::async, [&] {
        CoInitialize(nullptr);
        bool result = false;
        {
            std::unique_ptr<CStoreSession> session;
            result = CreateStoreSession(session) && openStore(*session, pipe) == nullptr;
        }
        CoUninitialize();
        return result;
    });
    if (refused.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << "opening a named pipe waits for a writer";
        while (refused.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
            if (const int writer =
                    ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                writer >= 0)
                ::close(writer);
    }
    EXPECT_TRUE(refused.get());
    EXPECT_EQ(QDir(QFileInfo(pipe).path())
                  .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("store.pst")});
}

// A store another program has open is refused at once as in use, whether that program is
// another copy of this one or any program with SQLite; once it lets go, the store opens.
TEST_F(BadInputTest, StoreOpenInAnotherProgramIsRefusedAsInUse) {
    const QString file = sampleStore(QStringLiteral("busy"), 20);
    const std::function<void()> holders[] = {
        [&] {
            static std::unique_ptr<CStoreSession> session;
            CreateStoreSession(session);
            openStore(*session, file);
        },
        [&] {
            static sqlite3* db = nullptr;
            sqlite3_open(QFile::encodeName(file).constData(), &db);
            sqlite3_exec(db, "SELECT count(*) FROM items", nullptr, nullptr, nullptr);
        },
        [&] {
            static sqlite3* db = nullptr;
            sqlite3_open(QFile::encodeName(file).constData(), &db);
            sqlite3_exec(db, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr,
                         nullptr);
        }};
    const char* names[] = {"this program", "a reader", "an exclusive writer"};
    for (std::size_t i = 0; i < std::size(holders); ++i) {
        SCOPED_TRACE(names[i]);
        {
            OtherProgram other(holders[i]);
            ASSERT_TRUE(other.holding());
            expectRefused(file, kStoreInUse);
        }
        auto session = newSession();
        EXPECT_TRUE(CMessageStore(openStore(*session, file)).m_lpDispatch);
    }
}

// This program may open a store it holds a second time, and other programs still find the file
// locked.
TEST_F(BadInputTest, StoreHeldHereKeepsOtherProgramsOut) {
    const QString file = sampleStore(QStringLiteral("held"), 20);
    auto session = newSession();
    CMessageStore store(openStore(*session, file));
    ASSERT_TRUE(store.m_lpDispatch);
    auto second = newSession();
    CMessageStore again(openStore(*second, file));
    ASSERT_TRUE(again.m_lpDispatch);
    EXPECT_EQ(CStoreFolder(again.GetTopFolder()).GetName(),
              CStoreFolder(store.GetTopFolder()).GetName());

    // SQLite's own lock on the file, which other SQLite programs respect, is still there.
    int seen = -1;
    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
        struct flock probe {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        probe.l_start = 0x40000000;
        probe.l_len = 512;
        const int type = ::fcntl(fd, F_GETLK, &probe) == 0 ? probe.l_type : -1;
        [[maybe_unused]] const ssize_t written = ::write(channel[1], &type, sizeof type);
        ::_exit(0);
    }
    ::close(channel[1]);
    ASSERT_EQ(::read(channel[0], &seen, sizeof seen), ssize_t(sizeof seen));
    ::close(channel[0]);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(seen, F_RDLCK);
}

// A store file that cannot be written, or that sits in a folder that cannot be written, opens
// read-only: everything reads, every change fails at once, and nothing is left beside it.
TEST_F(BadInputTest, StoreThatCannotBeWrittenOpensReadOnly) {
    const QString lockedFile = sampleStore(QStringLiteral("read-only file"), 50);
    QFile::setPermissions(lockedFile, QFileDevice::ReadOwner | QFileDevice::ReadOther);
    const QString lockedFolder = sampleStore(QStringLiteral("read-only folder"), 50);
    QFile::setPermissions(lockedFolder, QFile::permissions(lockedFolder) | QFileDevice::WriteOther);
    QFile::setPermissions(QFileInfo(lockedFolder).path(),
                          QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                              QFileDevice::ExeOther);
    for (const QString& file : {lockedFile, lockedFolder}) {
        SCOPED_TRACE(file.toStdString());
        const QByteArray bytes = contentOf(file);
        const QString problem = InChildWithoutRoot(QFileInfo(file).path(), [&] {
            std::unique_ptr<CStoreSession> session;
            CreateStoreSession(session);
            CMessageStore store(openStore(*session, file));
            if (!store.m_lpDispatch)
                return QStringLiteral("not opened");
            if (const LONG items = ItemsBelow(CStoreFolder(store.GetTopFolder())); items != 50)
                return QStringLiteral("read %1 items").arg(items);
            auto database = StoreDatabase::open(file);
            if (!database->readOnly())
                return QStringLiteral("opened for writing");
            try {
                database->createFolder(database->rootFolderId(), QStringLiteral("new"),
                                       QStringLiteral("IPM.Note"));
            } catch (const StoreError& error) {
                return error.message() == kStoreReadOnly ? QString() : error.message();
            }
            return QStringLiteral("a change was made");
        });
        EXPECT_EQ(problem, QString());
        QFile::setPermissions(QFileInfo(file).path(), QFileDevice::ReadOwner |
                                                          QFileDevice::WriteOwner |
                                                          QFileDevice::ExeOwner);
        EXPECT_EQ(contentOf(file), bytes);
        EXPECT_EQ(QDir(QFileInfo(file).path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("store.pst")});
    }
}

// The service refuses every file that could hold a statement without end; should one run all
// the same, its connection stops it.
TEST(StoreConnectionTest, AStatementWithoutEndIsStopped) {
    SqliteConnection connection(QStringLiteral(":memory:"),
                                SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
    EXPECT_THROW(connection.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                    "FROM n) SELECT count(*) FROM n"),
                 StoreError);
    SqliteStatement endless(connection, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                        "FROM n) SELECT max(i) FROM n");
    EXPECT_THROW(endless.step(), StoreError);
}

// Names, subjects and paths carrying SQL and path punctuation are plain data.
TEST_F(BadInputTest, AwkwardTextsRoundTripExactly) {
    const QString awkward[] = {
        QStringLiteral("quote \" and ' apostrophe"),
        QStringLiteral("semi; DROP TABLE items; --"),
        QStringLiteral("back\\slash\\\\twice"),
        QStringLiteral("new\nline\r\nand tab\t"),
        QStringLiteral("Ελληνικά Русский 日本語 עברית 😀"),
    };
    const QString file = path(QStringLiteral("awkward; \"name\".pst"));
    auto session = newSession();
    CMessageStore store(session->OpenPstStore(file, VARIANT::fromI4(1),
                                              VARIANT::fromBstr(awkward[2]), VARIANT::missing(),
                                              VARIANT::fromI4(1)));
    ASSERT_TRUE(store.m_lpDispatch);
    CStoreFolder top(store.GetTopFolder());
    CFolderCollection children(top.GetSubFolderCollection());
    for (const QString& text : awkward) {
        SCOPED_TRACE(text.toStdString());
        CStoreFolder folder(children.CreateFolder(text, VARIANT::fromBstr(text)));
        ASSERT_TRUE(folder.m_lpDispatch);
        const QString fullPath = top.GetFullPath() + QLatin1Char('\\') + text;
        EXPECT_EQ(folder.GetFullPath(), fullPath);
        CStoreFolder found(session->FindFolderByPath(fullPath));
        EXPECT_EQ(found.GetName(), text);
        EXPECT_EQ(found.GetItemClass(), text);
        CStoreItem item(
            CItemCollection(folder.GetItemCollection()).CreateItem(VARIANT::fromBstr(text)));
        COleDispatchDriver(item).InvokeHelper(0, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr,
                                              {VARIANT::fromBstr(text)});
        item.Commit();
    }
    session->EndSession();
    const auto snapshot = ReadStoreSnapshot(file);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->displayName, awkward[2]);
    ASSERT_EQ(snapshot->top.subFolders.size(), 6u); // with Deleted Items
    for (std::size_t i = 0; i < std::size(awkward); ++i) {
        const SampleFolder& folder = snapshot->top.subFolders[i + 1];
        EXPECT_EQ(folder.name, awkward[i]);
        ASSERT_EQ(folder.items.size(), 1u);
        EXPECT_EQ(folder.items[0].subject, awkward[i]);
        EXPECT_EQ(folder.items[0].messageClass, awkward[i]);
    }
}

} // namespace
