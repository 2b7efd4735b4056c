#include "platform/msgstore/store_database.h"

#include "platform/msgstore/store_file_lock.h"
#include "platform/msgstore/store_schema.h"
#include "platform/msgstore/store_verification.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr QLatin1StringView kDeletedItems("Deleted Items");
constexpr QLatin1StringView kMailClass("IPM.Note");
constexpr int kHeaderSize = 100;

// The SQLite file header, read without SQLite so that a refused file is never opened by it.
std::optional<QString> checkHeader(const QByteArray& header, qint64 fileSize) {
    const QString notAStore = QStringLiteral("The file is not a message store.");
    if (fileSize == 0)
        return QStringLiteral("The file is empty.");
    if (header.size() < kHeaderSize || !header.startsWith(QByteArrayView("SQLite format 3\0", 16)))
        return notAStore;
    const auto* bytes = reinterpret_cast<const uchar*>(header.constData());
    if (qFromBigEndian<qint32>(bytes + 68) != StoreDatabase::kApplicationId)
        return notAStore;
    const qint32 version = qFromBigEndian<qint32>(bytes + 60);
    if (version > StoreDatabase::kSchemaVersion)
        return QStringLiteral("The store was written by a newer version of this program.");
    const QString damaged = QStringLiteral("The store file is damaged.");
    if (version < 1)
        return damaged;
    quint32 pageSize = qFromBigEndian<quint16>(bytes + 16);
    if (pageSize == 1)
        pageSize = 65536;
    // The file's size is left to SQLite: pages of the file may still sit in its -wal (a
    // checkpoint cut short by a kill or a full disk), and SQLite reads them from there.
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
        return damaged;
    return std::nullopt;
}

// Moves a finished file onto a path only if nothing has appeared there meanwhile.
bool renameWithoutReplacing(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: link fails when the target exists, as wanted.
    if (::link(source.constData(), target.constData()) != 0)
        return false;
    QFile::remove(from);
    return true;
}

constexpr QLatin1StringView kScratchPrefix(".vt-store-");
constexpr QLatin1StringView kScratchSuffix(".tmp");
// A scratch file nobody holds that is older than this is stale even if a process of the
// number in its name runs: that number has been given to another process since.
constexpr std::chrono::minutes kScratchAgeLimit{1};

void removeWithCompanions(const QString& path) {
    StoreFileLock::removeSideFiles(path);
    QFile::remove(path);
}

bool processRuns(qint64 pid) {
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

// A scratch file whose creator died while building it: nobody holds its lock, and the
// process named in it is gone (or the file is too old to be that process's).
bool abandoned(const QString& path, const QString& name) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool unheld = StoreFileLock::lockExclusively(fd);
    ::close(fd);
    const qint64 pid = name.mid(kScratchPrefix.size()).section(QLatin1Char('-'), 0, 0).toLongLong();
    const QDateTime changed = QFileInfo(path).lastModified();
    return unheld && (!processRuns(pid) || changed.addSecs(60 * kScratchAgeLimit.count()) <
                                               QDateTime::currentDateTime());
}

// Removes what killed store creations left in a folder: their scratch files, and journals
// whose scratch file is gone.
void removeAbandonedScratchFiles(const QDir& folder) {
    const QStringList names =
        folder.entryList({kScratchPrefix + QLatin1Char('*') + kScratchSuffix + QLatin1Char('*')},
                         QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QString path = folder.filePath(name);
        if (name.endsWith(kScratchSuffix)) {
            if (abandoned(path, name))
                removeWithCompanions(path);
        } else if (!QFileInfo::exists(
                       path.left(path.lastIndexOf(kScratchSuffix) + kScratchSuffix.size()))) {
            QFile::remove(path);
        }
    }
}

// A new, empty file with a unique name in a folder, made with the usual permissions (the
// process's umask applies); removed with its journal when the object dies, unless it has
// been moved away by then. Its name carries this process's number and the file stays locked
// while it is built, so a later creation in the folder can tell a scratch file whose creator
// was killed, and removes it.
class ScratchFile {
public:
    explicit ScratchFile(const QDir& folder) {
        removeAbandonedScratchFiles(folder);
        for (int attempt = 0; attempt < 16 && m_path.isEmpty(); ++attempt) {
            const QString candidate =
                folder.filePath(kScratchPrefix +
                                QStringLiteral("%1-%2")
                                    .arg(::getpid())
                                    .arg(QRandomGenerator::global()->generate64(), 0, 36) +
                                kScratchSuffix);
            const int fd = ::open(QFile::encodeName(candidate).constData(),
                                  O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd >= 0) {
                StoreFileLock::lockExclusively(fd);
                m_fd = fd;
                m_path = candidate;
            } else if (errno != EEXIST) {
                return;
            }
        }
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    ~ScratchFile() {
        release();
        if (!m_path.isEmpty())
            removeWithCompanions(m_path);
    }
    const QString& path() const { return m_path; }
    // Lets go of the lock once the file is built and closed, before it becomes the store:
    // closing a descriptor later would drop SQLite's own locks on it in this process.
    void release() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    QString m_path;
    int m_fd = -1;
};

} // namespace

class StoreDatabase::ScopedStatement {
public:
    explicit ScopedStatement(SqliteStatement& statement) : m_statement(statement) {}
    ScopedStatement(const ScopedStatement&) = delete;
    ScopedStatement& operator=(const ScopedStatement&) = delete;
    ~ScopedStatement() { m_statement.reset(); }
    SqliteStatement* operator->() { return &m_statement; }
    SqliteStatement& operator*() { return m_statement; }

private:
    SqliteStatement& m_statement;
};

StoreDatabase::StoreDatabase(Key, const QString& path, const QString& connectionName, int openFlags,
                             std::shared_ptr<StoreFileLock> lock)
    : m_path(path), m_lock(std::move(lock)), m_connection(connectionName, openFlags),
      m_readOnly((openFlags & SQLITE_OPEN_READONLY) != 0) {}

// Closing the last connection checkpoints the log into the file and removes the -wal and -shm
// by their names beside the path. Once the path names another file, or none, those names are
// no longer this file's to use: its own side files are taken away first, and SQLite, seeing
// the file moved, then closes without a checkpoint or a removal.
StoreDatabase::~StoreDatabase() {
    if (m_lock && !m_readOnly && !m_lock->stillAtPath())
        m_lock->letGoOfPath();
}

std::optional<QString> StoreDatabase::checkStoreFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("The file does not exist.");
    if (info.isDir())
        return QStringLiteral("The path is a folder, not a store file.");
    // A named pipe would hold the open below until some writer comes; a device is no store.
    if (!info.isFile())
        return QStringLiteral("The path is not a regular file.");
    // A file this process holds is read through the lock's descriptor: closing one of our own
    // would drop SQLite's locks on the file that its open stores rely on.
    if (const auto lock = StoreFileLock::heldHere(path))
        return checkHeader(lock->readStart(kHeaderSize), info.size());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("The file cannot be read: %1").arg(file.errorString());
    return checkHeader(file.read(kHeaderSize), file.size());
}

namespace {

QString refusal(const QString& path, const QString& reason) {
    return QStringLiteral("Cannot open the store \"%1\". %2").arg(path, reason);
}

// The file a path reaches, links followed, or the path itself when it reaches none.
QString fileReachedBy(const QString& path) {
    const QString file = QFileInfo(path).canonicalFilePath();
    return file.isEmpty() ? path : file;
}

QString sideFile(const QString& file, std::size_t index) {
    return file + QLatin1StringView(kSideFileSuffixes[index]);
}

// A write-ahead log or a rollback journal beside the file holds part of what SQLite reads as
// the store (an empty one holds nothing).
bool keepsPartBeside(const QString& file) {
    return QFileInfo(sideFile(file, 0)).size() > 0 || QFileInfo(sideFile(file, 2)).size() > 0;
}

// Reads a file that may not be written, as SQLite reads any file: with its log or journal,
// and with its locks; what it makes beside the file is removed with the lock. Only where
// nothing can be made beside the file, and no log or journal lies there, is the file taken as
// it is (immutable): SQLite could not read it otherwise, and no log can appear there.
QString readOnlyName(const QString& file) {
    const bool asItIs = !keepsPartBeside(file) && !StoreFileLock::canMakeFilesBeside(file);
    return SqliteConnection::fileUri(file, asItIs ? "mode=ro&immutable=1" : "mode=ro");
}

// The changes in a -wal are read through its shared index, the -shm; in a folder that cannot
// be written a missing one cannot be made, and SQLite cannot read the store.
std::optional<QString> logUnreadableHere(const QString& file) {
    const QString wal = sideFile(file, 0);
    const QString shm = sideFile(file, 1);
    if (QFileInfo(wal).size() == 0 || QFileInfo::exists(shm) ||
        StoreFileLock::canMakeFilesBeside(file))
        return std::nullopt;
    return QStringLiteral("The store's recent changes in \"%1\" cannot be read: their index "
                          "\"%2\" cannot be made in a folder that cannot be written.")
        .arg(wal, shm);
}

// What SQLite reads as the store: the file and its log.
qint64 storeBytes(const QString& file) {
    return QFileInfo(file).size() + QFileInfo(sideFile(file, 0)).size();
}

constexpr int kReadOnlyFlags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
constexpr int kReadWriteFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
// Instructions a statement may run per byte of the file: SQLite's integrity check, the longest
// statement of ours, runs about one for every 30 bytes.
constexpr qint64 kInstructionsPerByte = 1;

} // namespace

std::unique_ptr<StoreDatabase> StoreDatabase::open(const QString& path) {
    return openFile(path, fileReachedBy(path));
}

// `file` is what `path` reached when the store was asked for: the checks, the lock and SQLite
// all use that one file, while messages name the path the user gave.
std::unique_ptr<StoreDatabase> StoreDatabase::openFile(const QString& path, const QString& file) {
    if (const auto reason = checkStoreFile(file))
        throw StoreError(refusal(path, *reason));
    std::shared_ptr<StoreFileLock> lock;
    try {
        lock = StoreFileLock::acquire(file);
    } catch (const StoreError& error) {
        throw StoreError(
            QStringLiteral("Cannot open the store \"%1\": %2").arg(path, error.message()));
    }
    if (!lock)
        throw StoreError(refusal(path, kStoreInUse));
    const bool readOnly = !lock->writable();
    if (readOnly && !lock->verified())
        if (const auto reason = logUnreadableHere(file))
            throw StoreError(refusal(path, *reason));
    auto store = std::make_unique<StoreDatabase>(Key{}, path, readOnly ? readOnlyName(file) : file,
                                                 readOnly ? kReadOnlyFlags : kReadWriteFlags,
                                                 std::move(lock));
    store->m_connection.limitStatements(storeBytes(file) * kInstructionsPerByte);
    if (!store->m_lock->verified()) {
        store->proveSound();
        store->m_lock->markVerified();
    }
    store->configureConnection();
    store->readStoreHeader();
    if (!readOnly)
        store->m_lock->noteSideFiles();
    return store;
}

// The first opening in this process proves the file whole, as SQLite reads it: with the pages
// still in its -wal, and with a journal that a writer left played back; later openings trust
// it. Until it has proved whole, closing the connection checkpoints nothing into the file, so
// a refused file keeps every byte it had.
void StoreDatabase::proveSound() {
    sqlite3* handle = m_connection.handle();
    sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    try {
        if (!IsSoundStore(m_connection))
            throw StoreError(kStoreDamaged);
        if (FoldersNestedTooDeep(m_connection))
            throw StoreError(kStoreTooDeep);
    } catch (const StoreError& error) {
        const QString& reason = error.message();
        const bool noDamage =
            reason == kStoreInUse || reason == kStoreUnfinishedChange || reason == kStoreTooDeep;
        throw StoreError(refusal(m_path, noDamage ? reason : QString(kStoreDamaged)));
    }
    sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
}

std::unique_ptr<StoreDatabase>
StoreDatabase::create(const QString& path, const QString& displayName, bool withDeletedItems,
                      const std::function<void(StoreDatabase&)>& fill) {
    const QFileInfo target(path);
    if (target.exists() || target.isSymLink())
        throw StoreError(
            QStringLiteral("Cannot create the store \"%1\": something exists there.").arg(path));
    if (!target.dir().exists())
        throw StoreError(
            QStringLiteral("Cannot create the store \"%1\": its folder does not exist.").arg(path));

    // The file is made in the folder the path names now, whatever links lead there later.
    const QDir folder(target.dir().canonicalPath());
    const QString file = folder.filePath(target.fileName());
    // Build the file under a temporary name beside the target, then move it into place,
    // so a store file is either complete or absent.
    ScratchFile scratch(folder);
    if (scratch.path().isEmpty())
        throw StoreError(QStringLiteral("Cannot create the store \"%1\": %2")
                             .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    {
        StoreDatabase draft(Key{}, scratch.path(), scratch.path(), kReadWriteFlags, nullptr);
        draft.m_connection.execute("PRAGMA journal_mode = DELETE");
        draft.runInTransaction([&] {
            draft.m_connection.execute(
                QStringLiteral("PRAGMA application_id = %1; PRAGMA user_version = %2;")
                    .arg(kApplicationId)
                    .arg(kSchemaVersion)
                    .toUtf8()
                    .constData());
            draft.m_connection.execute(kStoreSchema);
            SqliteStatement root(draft.m_connection,
                                 "INSERT INTO folders (parent_id, name, item_class, position) "
                                 "VALUES (NULL, '', ?, 0)");
            root.bind(1, QString(kMailClass)).run();
            const qint64 rootId = sqlite3_last_insert_rowid(draft.m_connection.handle());
            SqliteStatement header(draft.m_connection,
                                   "INSERT INTO store (id, display_name, file_format, "
                                   "root_folder_id) VALUES (1, ?, ?, ?)");
            header.bind(1, displayName).bind(2, kFileFormatUnicode).bind(3, rootId).run();
            draft.m_rootFolderId = rootId;
            if (withDeletedItems)
                draft.createFolder(rootId, kDeletedItems, kMailClass);
        });
        if (fill)
            fill(draft);
        draft.m_connection.execute("PRAGMA journal_mode = WAL");
    }
    scratch.release();
    // A -wal, -shm or journal where no file stands belongs to no store (a run was killed while
    // it wrote a file that was deleted since); SQLite would take it for the new file's own.
    if (!QFileInfo::exists(file) && !QFileInfo(file).isSymLink())
        StoreFileLock::removeSideFiles(file);
    if (!renameWithoutReplacing(scratch.path(), file))
        throw StoreError(QStringLiteral("Cannot create the store \"%1\": %2")
                             .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    return openFile(path, file);
}

void StoreDatabase::configureConnection() {
    sqlite3_busy_handler(m_connection.handle(), &StoreDatabase::onBusy, this);
    m_connection.execute("PRAGMA foreign_keys = ON; PRAGMA synchronous = NORMAL;");
    checkpointEvery(kCheckpointLogBytes);
}

// SQLite copies the log into the file, and syncs both, once the log holds this many pages
// (1,000 by default). A run that commits every item on its own would then spend much of its
// time in those copies and syncs, and copy the same busy pages again each time; what a commit
// promises does not depend on how often this happens. The log is given a size in bytes, so a
// file with large pages does not get a log many times as large.
void StoreDatabase::checkpointEvery(qint64 logBytes) {
    qint64 pageBytes = 4096;
    {
        SqliteStatement pageSize(m_connection, "PRAGMA page_size");
        if (pageSize.step())
            pageBytes = std::max<qint64>(pageSize.integer(0), 512);
    }
    const qint64 pages = std::max<qint64>(logBytes / pageBytes, 1000);
    m_connection.execute(
        QByteArray("PRAGMA wal_autocheckpoint = " + QByteArray::number(pages)).constData());
}

// Another store of this process on the same file (a loader and a run, a second session) may
// hold the write lock for a moment, so this waits for it a while; with no such store the lock
// is another program's, and the change fails at once as the file in use.
int StoreDatabase::onBusy(void* store, int attempts) {
    constexpr std::chrono::milliseconds kPause{2};
    const auto* self = static_cast<StoreDatabase*>(store);
    if (!self->m_lock || !self->m_lock->shared() || attempts * kPause >= kInProcessBusyWait)
        return 0;
    std::this_thread::sleep_for(kPause);
    return 1;
}

void StoreDatabase::readStoreHeader() {
    SqliteStatement header(m_connection, "SELECT root_folder_id FROM store WHERE id = 1");
    if (!header.step())
        throw StoreError(refusal(m_path, kStoreDamaged));
    m_rootFolderId = header.integer(0);
}

StoreDatabase::ScopedStatement StoreDatabase::statement(const char* sql) {
    auto& cached = m_statements[sql];
    if (!cached)
        cached = std::make_unique<SqliteStatement>(m_connection, sql);
    return ScopedStatement(*cached);
}

void StoreDatabase::runInTransaction(const std::function<void()>& work) {
    if (m_readOnly)
        throw StoreError(kStoreReadOnly);
    if (m_inTransaction) {
        work();
        return;
    }
    if (m_lock && m_lock->lost())
        throw StoreError(kStoreReplaced);
    SqliteTransaction transaction(m_connection);
    m_inTransaction = true;
    try {
        work();
        commitWhileInPlace(transaction);
    } catch (...) {
        m_inTransaction = false;
        // Folders made in the transaction are gone again.
        m_folderIndex.reset();
        throw;
    }
    m_inTransaction = false;
}

// A change is committed only to the file that the path still names: committed to a file that
// was replaced, it would be lost with that file while the run counted it as made, and its
// log, named after the path, would stand beside the new file.
void StoreDatabase::commitWhileInPlace(SqliteTransaction& transaction) {
    if (m_lock && !m_lock->stillAtPath()) {
        transaction.rollback();
        m_lock->letGoOfPath();
        throw StoreError(kStoreReplaced);
    }
    transaction.commit();
}

QString StoreDatabase::displayName() {
    folderIndex(); // forgets the name when another connection may have changed it
    return knownDisplayName();
}

QString StoreDatabase::knownDisplayName() {
    if (!m_displayName) {
        auto query = statement("SELECT display_name FROM store WHERE id = 1");
        m_displayName = query->step() ? query->text(0) : QString();
    }
    return *m_displayName;
}

void StoreDatabase::setDisplayName(const QString& name) {
    m_displayName.reset();
    runInTransaction([&] {
        auto update = statement("UPDATE store SET display_name = ? WHERE id = 1");
        update->bind(1, name).run();
    });
}

// Changes by other connections to the file (another store of this process, another program)
// move this number; this connection's own changes do not.
qint64 StoreDatabase::dataVersion() {
    auto query = statement("PRAGMA data_version");
    return query->step() ? query->integer(0) : 0;
}

FolderIndex& StoreDatabase::folderIndex() {
    const qint64 version = dataVersion();
    if (m_folderIndex && version == m_folderIndexVersion)
        return *m_folderIndex;
    m_folderIndex.reset();
    m_displayName.reset();
    auto query = statement("SELECT id, parent_id, name, item_class, position FROM folders "
                           "ORDER BY parent_id, position, id");
    std::vector<FolderIndex::Row> rows;
    while (query->step())
        rows.push_back({query->integer(0), query->integer(1), query->text(2), query->text(3),
                        query->integer(4)});
    m_folderIndex = std::make_unique<FolderIndex>(m_rootFolderId, rows);
    m_folderIndexVersion = version;
    return *m_folderIndex;
}

std::optional<FolderRecord> StoreDatabase::findFolder(qint64 id) {
    auto query = statement("SELECT parent_id, name, item_class FROM folders WHERE id = ?");
    query->bind(1, id);
    if (!query->step())
        return std::nullopt;
    return FolderRecord{id, query->integer(0), query->text(1), query->text(2)};
}

FolderRecord StoreDatabase::folder(qint64 id) {
    auto found = findFolder(id);
    if (!found)
        throw StoreError(QStringLiteral("The folder no longer exists."));
    return *found;
}

std::vector<FolderRecord> StoreDatabase::childFolders(qint64 parentId) {
    auto query = statement("SELECT id, name, item_class FROM folders WHERE parent_id = ? "
                           "ORDER BY position, id");
    query->bind(1, parentId);
    std::vector<FolderRecord> children;
    while (query->step())
        children.push_back({query->integer(0), parentId, query->text(1), query->text(2)});
    return children;
}

int StoreDatabase::childFolderCount(qint64 parentId) {
    return folderIndex().childCount(parentId);
}

std::optional<qint64> StoreDatabase::childFolderAt(qint64 parentId, int index) {
    return folderIndex().childAt(parentId, index);
}

// A file written before names were matched this way may hold siblings that differ only in
// letter case; the one spelled exactly as asked is then the one meant.
std::optional<FolderRecord> StoreDatabase::childFolderByName(qint64 parentId, const QString& name) {
    return folderIndex().childByName(parentId, name);
}

qint64 StoreDatabase::createFolder(qint64 parentId, const QString& name, const QString& itemClass) {
    if (name.isEmpty())
        throw StoreError(QStringLiteral("A folder needs a name."));
    qint64 id = 0;
    runInTransaction([&] {
        FolderIndex& index = folderIndex();
        if (!index.contains(parentId))
            throw StoreError(QStringLiteral("The folder no longer exists."));
        if (index.childByName(parentId, name))
            throw StoreError(
                QStringLiteral("A folder named \"%1\" already exists here.").arg(name));
        const qint64 position = index.nextPosition(parentId);
        auto insert = statement(
            "INSERT INTO folders (parent_id, name, item_class, position) VALUES (?, ?, ?, ?)");
        insert->bind(1, parentId).bind(2, name).bind(3, itemClass).bind(4, position).run();
        id = sqlite3_last_insert_rowid(m_connection.handle());
        index.addFolder({id, parentId, name, itemClass}, position);
    });
    return id;
}

QString StoreDatabase::folderPath(qint64 id) {
    FolderIndex& index = folderIndex();
    index.setRootPath(QStringLiteral("\\\\") + knownDisplayName());
    const auto path = index.path(id);
    if (!path)
        throw StoreError(QStringLiteral("The folder no longer exists."));
    return *path;
}

std::optional<qint64> StoreDatabase::folderByPath(const QString& path) {
    FolderIndex& index = folderIndex();
    const QString rootPath = QStringLiteral("\\\\") + knownDisplayName();
    if (!path.startsWith(rootPath, Qt::CaseInsensitive))
        return std::nullopt;
    return index.findByPath(path, rootPath.size());
}

std::vector<qint64> StoreDatabase::itemIds(qint64 folderId) {
    auto query = statement("SELECT id FROM items WHERE folder_id = ? ORDER BY id");
    query->bind(1, folderId);
    std::vector<qint64> ids;
    while (query->step())
        ids.push_back(query->integer(0));
    return ids;
}

namespace {

// A text that QString::fromUtf8 and toUtf8 give back byte for byte: valid UTF-8 that does not
// start with a byte order mark (which fromUtf8 drops).
bool isPlainUtf8(QByteArrayView bytes) {
    return bytes.isValidUtf8() && !bytes.startsWith("\xEF\xBB\xBF");
}

// Whether the value in `column` of the row, read into an ItemRecord, is written back with the
// same type and bytes.
bool recordHoldsExactly(const SqliteStatement& row, int column, ItemColumn item) {
    const int type = row.type(column);
    switch (item) {
    case ItemColumn::SentTime:
    case ItemColumn::ReceivedTime:
    case ItemColumn::ExpiryTime:
        return type == SQLITE_FLOAT;
    case ItemColumn::FlagState:
        return type == SQLITE_INTEGER && row.integer(column) == LONG(row.integer(column));
    case ItemColumn::Unread:
    case ItemColumn::Sent:
        return type == SQLITE_INTEGER && (row.integer(column) == 0 || row.integer(column) == 1);
    case ItemColumn::TransportHeaders:
        if (type == SQLITE_NULL)
            return true;
        break;
    default:
        break;
    }
    return type == SQLITE_TEXT && isPlainUtf8(row.textBytes(column));
}

} // namespace

std::optional<ItemRecord> StoreDatabase::readItem(qint64 id, qint64* folderId, int* attachmentCount,
                                                  StoredItemValues* stored) {
    auto query = statement(
        "SELECT message_class, subject, sender_email, sender_name, receiver_names, sent_time, "
        "received_time, expiry_time, flag_state, unread, sent, body, transport_headers, folder_id, "
        "(SELECT COUNT(*) FROM attachments WHERE item_id = items.id) FROM items WHERE id = ?");
    query->bind(1, id);
    if (!query->step())
        return std::nullopt;
    // Before the values are read as texts and numbers, which converts them in the statement.
    // The columns are in the order of ItemColumn.
    if (stored != nullptr) {
        for (int column = 0; column < kItemColumnCount; ++column) {
            const auto at = static_cast<ItemColumn>(column);
            if (!recordHoldsExactly(*query, column, at))
                stored->at(at) = query->value(column);
        }
    }
    ItemRecord item;
    item.messageClass = query->text(0);
    item.subject = query->text(1);
    item.senderEmail = query->text(2);
    item.senderName = query->text(3);
    item.receiverNames = query->text(4);
    item.sentTime = query->real(5);
    item.receivedTime = query->real(6);
    item.expiryTime = query->real(7);
    item.flagState = static_cast<LONG>(query->integer(8));
    item.unread = query->integer(9) != 0;
    item.sent = query->integer(10) != 0;
    item.body = query->text(11);
    item.transportHeaders = query->optionalText(12);
    if (folderId != nullptr)
        *folderId = query->integer(13);
    if (attachmentCount != nullptr)
        *attachmentCount = static_cast<int>(query->integer(14));
    return item;
}

std::optional<qint64> StoreDatabase::itemFolder(qint64 id) {
    auto query = statement("SELECT folder_id FROM items WHERE id = ?");
    query->bind(1, id);
    if (!query->step())
        return std::nullopt;
    return query->integer(0);
}

int StoreDatabase::attachmentCount(qint64 id) {
    auto query = statement("SELECT COUNT(*) FROM attachments WHERE item_id = ?");
    query->bind(1, id);
    return query->step() ? static_cast<int>(query->integer(0)) : 0;
}

std::vector<AttachmentRecord> StoreDatabase::readAttachments(qint64 id) {
    auto query = statement("SELECT name, data FROM attachments WHERE item_id = ? ORDER BY id");
    query->bind(1, id);
    std::vector<AttachmentRecord> attachments;
    while (query->step())
        attachments.push_back({query->text(0), query->blob(1)});
    return attachments;
}

std::vector<StoredAttachment> StoreDatabase::readStoredAttachments(qint64 id) {
    auto query = statement("SELECT name, data FROM attachments WHERE item_id = ? ORDER BY id");
    query->bind(1, id);
    std::vector<StoredAttachment> attachments;
    while (query->step())
        attachments.push_back({query->value(0), query->value(1)});
    return attachments;
}

namespace {

// In the order of ItemColumn.
constexpr const char* kItemColumnNames[kItemColumnCount] = {
    "message_class", "subject",       "sender_email",     "sender_name", "receiver_names",
    "sent_time",     "received_time", "expiry_time",      "flag_state",  "unread",
    "sent",          "body",          "transport_headers"};

// One column's value: as stored where a copy carries it, else from the record.
void bindItemColumn(SqliteStatement& statement, int index, const ItemRecord& item,
                    const StoredItemValues& stored, ItemColumn column) {
    if (const auto& value = stored.at(column)) {
        statement.bind(index, *value);
        return;
    }
    switch (column) {
    case ItemColumn::MessageClass:
        statement.bind(index, item.messageClass);
        break;
    case ItemColumn::Subject:
        statement.bind(index, item.subject);
        break;
    case ItemColumn::SenderEmail:
        statement.bind(index, item.senderEmail);
        break;
    case ItemColumn::SenderName:
        statement.bind(index, item.senderName);
        break;
    case ItemColumn::ReceiverNames:
        statement.bind(index, item.receiverNames);
        break;
    case ItemColumn::SentTime:
        statement.bind(index, item.sentTime);
        break;
    case ItemColumn::ReceivedTime:
        statement.bind(index, item.receivedTime);
        break;
    case ItemColumn::ExpiryTime:
        statement.bind(index, item.expiryTime);
        break;
    case ItemColumn::FlagState:
        statement.bind(index, qint64{item.flagState});
        break;
    case ItemColumn::Unread:
        statement.bind(index, item.unread);
        break;
    case ItemColumn::Sent:
        statement.bind(index, item.sent);
        break;
    case ItemColumn::Body:
        statement.bind(index, item.body);
        break;
    case ItemColumn::TransportHeaders:
        statement.bind(index, item.transportHeaders);
        break;
    }
}

} // namespace

bool StoreDatabase::folderExists(qint64 id) {
    auto query = statement("SELECT 1 FROM folders WHERE id = ?");
    return query->bind(1, id).step();
}

StoreDatabase::ScopedStatement StoreDatabase::itemUpdate(ItemColumns columns) {
    auto& cached = m_itemUpdates[columns.bits()];
    if (!cached) {
        QByteArray sql("UPDATE items SET ");
        for (int column = 0; column < kItemColumnCount; ++column) {
            if (!columns.has(static_cast<ItemColumn>(column)))
                continue;
            if (!sql.endsWith(' '))
                sql += ", ";
            sql += kItemColumnNames[column];
            sql += " = ?";
        }
        sql += " WHERE id = ?";
        cached = std::make_unique<SqliteStatement>(m_connection, sql.constData());
    }
    return ScopedStatement(*cached);
}

template <typename Attachments>
void StoreDatabase::insertAttachments(qint64 itemId, const Attachments& attachments) {
    auto attach = statement("INSERT INTO attachments (item_id, name, data) VALUES (?, ?, ?)");
    for (const auto& attachment : attachments)
        attach->bind(1, itemId).bind(2, attachment.name).bind(3, attachment.data).run();
}

qint64 StoreDatabase::insertItemRow(qint64 folderId, const ItemRecord& item,
                                    const StoredItemValues& stored) {
    if (!folderExists(folderId))
        throw StoreError(QStringLiteral("The folder no longer exists."));
    auto insert = statement(
        "INSERT INTO items (message_class, subject, sender_email, sender_name, "
        "receiver_names, sent_time, received_time, expiry_time, flag_state, unread, sent, "
        "body, transport_headers, folder_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?)");
    for (int column = 0; column < kItemColumnCount; ++column)
        bindItemColumn(*insert, column + 1, item, stored, static_cast<ItemColumn>(column));
    insert->bind(kItemColumnCount + 1, folderId).run();
    return sqlite3_last_insert_rowid(m_connection.handle());
}

qint64 StoreDatabase::insertItem(qint64 folderId, const ItemRecord& item,
                                 const std::vector<AttachmentRecord>& attachments) {
    qint64 id = 0;
    runInTransaction([&] {
        id = insertItemRow(folderId, item, StoredItemValues());
        insertAttachments(id, attachments);
    });
    return id;
}

qint64 StoreDatabase::insertItem(qint64 folderId, const ItemRecord& item,
                                 const StoredItemValues& stored,
                                 const std::vector<StoredAttachment>& attachments) {
    qint64 id = 0;
    runInTransaction([&] {
        id = insertItemRow(folderId, item, stored);
        insertAttachments(id, attachments);
    });
    return id;
}

void StoreDatabase::updateItem(qint64 id, const ItemRecord& item, ItemColumns columns,
                               const StoredItemValues& stored,
                               const std::vector<StoredAttachment>* attachments) {
    runInTransaction([&] {
        if (columns.none()) {
            if (!itemFolder(id))
                throw StoreError(QStringLiteral("The item no longer exists."));
        } else {
            auto update = itemUpdate(columns);
            int index = 0;
            for (int column = 0; column < kItemColumnCount; ++column)
                if (columns.has(static_cast<ItemColumn>(column)))
                    bindItemColumn(*update, ++index, item, stored, static_cast<ItemColumn>(column));
            update->bind(index + 1, id).run();
            if (sqlite3_changes(m_connection.handle()) == 0)
                throw StoreError(QStringLiteral("The item no longer exists."));
        }
        if (attachments == nullptr)
            return;
        auto drop = statement("DELETE FROM attachments WHERE item_id = ?");
        drop->bind(1, id).run();
        insertAttachments(id, *attachments);
    });
}

void StoreDatabase::moveItem(qint64 id, qint64 folderId) {
    runInTransaction([&] {
        folder(folderId);
        auto update = statement("UPDATE items SET folder_id = ? WHERE id = ?");
        update->bind(1, folderId).bind(2, id).run();
        if (sqlite3_changes(m_connection.handle()) == 0)
            throw StoreError(QStringLiteral("The item no longer exists."));
    });
}

void StoreDatabase::deleteItem(qint64 id) {
    runInTransaction([&] {
        auto dropAttachments = statement("DELETE FROM attachments WHERE item_id = ?");
        dropAttachments->bind(1, id).run();
        auto drop = statement("DELETE FROM items WHERE id = ?");
        drop->bind(1, id).run();
        if (sqlite3_changes(m_connection.handle()) == 0)
            throw StoreError(QStringLiteral("The item no longer exists."));
    });
}
