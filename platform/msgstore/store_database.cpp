#include "platform/msgstore/store_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtEndian>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

constexpr const char* kSchema = R"sql(
CREATE TABLE store (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    display_name TEXT NOT NULL,
    file_format INTEGER NOT NULL,
    root_folder_id INTEGER NOT NULL
);
CREATE TABLE folders (
    id INTEGER PRIMARY KEY,
    parent_id INTEGER REFERENCES folders(id),
    name TEXT NOT NULL,
    item_class TEXT NOT NULL,
    position INTEGER NOT NULL,
    UNIQUE (parent_id, name)
);
CREATE TABLE items (
    id INTEGER PRIMARY KEY,
    folder_id INTEGER NOT NULL REFERENCES folders(id),
    message_class TEXT NOT NULL,
    subject TEXT NOT NULL,
    sender_email TEXT NOT NULL,
    sender_name TEXT NOT NULL,
    receiver_names TEXT NOT NULL,
    sent_time REAL NOT NULL,
    received_time REAL NOT NULL,
    expiry_time REAL NOT NULL,
    flag_state INTEGER NOT NULL,
    unread INTEGER NOT NULL,
    sent INTEGER NOT NULL,
    body TEXT NOT NULL,
    transport_headers TEXT
);
CREATE INDEX items_by_folder ON items (folder_id, id);
CREATE TABLE attachments (
    id INTEGER PRIMARY KEY,
    item_id INTEGER NOT NULL REFERENCES items(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    data BLOB NOT NULL
);
CREATE INDEX attachments_by_item ON attachments (item_id, id);
)sql";

constexpr QLatin1StringView kDeletedItems("Deleted Items");
constexpr QLatin1StringView kMailClass("IPM.Note");
constexpr int kHeaderSize = 100;

bool isSameFolderName(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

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
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0 || fileSize % pageSize != 0)
        return damaged;
    const quint32 pageCount = qFromBigEndian<quint32>(bytes + 28);
    const bool countValid =
        qFromBigEndian<quint32>(bytes + 24) == qFromBigEndian<quint32>(bytes + 92);
    if (countValid && qint64(pageCount) * pageSize > fileSize)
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

// A new, empty file with a unique name in a folder, made with the usual permissions (the
// process's umask applies); removed with its journal when the object dies, unless it has
// been moved away by then.
class ScratchFile {
public:
    explicit ScratchFile(const QDir& folder) {
        for (int attempt = 0; attempt < 16 && m_path.isEmpty(); ++attempt) {
            const QString candidate =
                folder.filePath(QStringLiteral(".vt-store-%1.tmp")
                                    .arg(QRandomGenerator::global()->generate64(), 0, 36));
            const int fd = ::open(QFile::encodeName(candidate).constData(),
                                  O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd >= 0) {
                ::close(fd);
                m_path = candidate;
            } else if (errno != EEXIST) {
                return;
            }
        }
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    ~ScratchFile() {
        if (m_path.isEmpty())
            return;
        QFile::remove(m_path + QStringLiteral("-journal"));
        QFile::remove(m_path);
    }
    const QString& path() const { return m_path; }

private:
    QString m_path;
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

StoreDatabase::StoreDatabase(Key, const QString& path, int openFlags)
    : m_path(path), m_connection(path, openFlags) {}

StoreDatabase::~StoreDatabase() = default;

std::optional<QString> StoreDatabase::checkStoreFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("The file does not exist.");
    if (info.isDir())
        return QStringLiteral("The path is a folder, not a store file.");
    // A named pipe would hold the open below until some writer comes; a device is no store.
    if (!info.isFile())
        return QStringLiteral("The path is not a regular file.");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("The file cannot be read: %1").arg(file.errorString());
    return checkHeader(file.read(kHeaderSize), file.size());
}

std::unique_ptr<StoreDatabase> StoreDatabase::open(const QString& path) {
    if (const auto reason = checkStoreFile(path))
        throw StoreError(QStringLiteral("Cannot open the store \"%1\". %2").arg(path, *reason));
    auto store =
        std::make_unique<StoreDatabase>(Key{}, path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
    store->configureConnection();
    store->checkSchema();
    return store;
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

    // Build the file under a temporary name beside the target, then move it into place,
    // so a store file is either complete or absent.
    const ScratchFile scratch(target.dir());
    if (scratch.path().isEmpty())
        throw StoreError(QStringLiteral("Cannot create the store \"%1\": %2")
                             .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    {
        StoreDatabase draft(Key{}, scratch.path(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
        draft.m_connection.execute("PRAGMA journal_mode = DELETE");
        draft.runInTransaction([&] {
            draft.m_connection.execute(
                QStringLiteral("PRAGMA application_id = %1; PRAGMA user_version = %2;")
                    .arg(kApplicationId)
                    .arg(kSchemaVersion)
                    .toUtf8()
                    .constData());
            draft.m_connection.execute(kSchema);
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
    if (!renameWithoutReplacing(scratch.path(), path))
        throw StoreError(QStringLiteral("Cannot create the store \"%1\": %2")
                             .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    return open(path);
}

void StoreDatabase::configureConnection() {
    sqlite3_busy_timeout(m_connection.handle(), static_cast<int>(kBusyTimeout.count()));
    m_connection.execute("PRAGMA foreign_keys = ON; PRAGMA synchronous = NORMAL;");
}

void StoreDatabase::checkSchema() {
    const QString damaged =
        QStringLiteral("Cannot open the store \"%1\". The store file is damaged.").arg(m_path);
    try {
        SqliteStatement version(m_connection, "PRAGMA user_version");
        if (!version.step() || version.integer(0) != kSchemaVersion)
            throw StoreError(damaged);
        version.reset();
        SqliteStatement header(m_connection, "SELECT root_folder_id FROM store WHERE id = 1");
        if (!header.step())
            throw StoreError(damaged);
        m_rootFolderId = header.integer(0);
        header.reset();
        // Touch every table once so a store missing one is refused here, not halfway
        // through a run.
        m_connection.execute("SELECT 1 FROM folders LIMIT 0; SELECT 1 FROM items LIMIT 0; "
                             "SELECT 1 FROM attachments LIMIT 0;");
    } catch (const StoreError&) {
        throw StoreError(damaged);
    }
    if (!findFolder(m_rootFolderId))
        throw StoreError(damaged);
}

StoreDatabase::ScopedStatement StoreDatabase::statement(const char* sql) {
    auto& cached = m_statements[sql];
    if (!cached)
        cached = std::make_unique<SqliteStatement>(m_connection, sql);
    return ScopedStatement(*cached);
}

void StoreDatabase::runInTransaction(const std::function<void()>& work) {
    if (m_inTransaction) {
        work();
        return;
    }
    SqliteTransaction transaction(m_connection);
    m_inTransaction = true;
    try {
        work();
        transaction.commit();
    } catch (...) {
        m_inTransaction = false;
        throw;
    }
    m_inTransaction = false;
}

QString StoreDatabase::displayName() {
    auto query = statement("SELECT display_name FROM store WHERE id = 1");
    return query->step() ? query->text(0) : QString();
}

void StoreDatabase::setDisplayName(const QString& name) {
    runInTransaction([&] {
        auto update = statement("UPDATE store SET display_name = ? WHERE id = 1");
        update->bind(1, name).run();
    });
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

// A file written before names were matched this way may hold siblings that differ only in
// letter case; the one spelled exactly as asked is then the one meant.
std::optional<FolderRecord> StoreDatabase::childFolderByName(qint64 parentId, const QString& name) {
    std::optional<FolderRecord> sameFolded;
    for (FolderRecord& child : childFolders(parentId)) {
        if (child.name == name)
            return child;
        if (!sameFolded && isSameFolderName(child.name, name))
            sameFolded = std::move(child);
    }
    return sameFolded;
}

qint64 StoreDatabase::createFolder(qint64 parentId, const QString& name, const QString& itemClass) {
    if (name.isEmpty())
        throw StoreError(QStringLiteral("A folder needs a name."));
    qint64 id = 0;
    runInTransaction([&] {
        folder(parentId);
        if (childFolderByName(parentId, name))
            throw StoreError(
                QStringLiteral("A folder named \"%1\" already exists here.").arg(name));
        auto insert = statement(
            "INSERT INTO folders (parent_id, name, item_class, position) VALUES (?, ?, ?, "
            "(SELECT COALESCE(MAX(position), 0) + 1 FROM folders WHERE parent_id = ?))");
        insert->bind(1, parentId).bind(2, name).bind(3, itemClass).bind(4, parentId).run();
        id = sqlite3_last_insert_rowid(m_connection.handle());
    });
    return id;
}

QString StoreDatabase::folderPath(qint64 id) {
    QStringList names;
    for (FolderRecord current = folder(id); current.id != m_rootFolderId;
         current = folder(current.parentId))
        names.prepend(current.name);
    names.prepend(QStringLiteral("\\\\") + displayName());
    return names.join(QLatin1Char('\\'));
}

std::optional<qint64> StoreDatabase::folderByPath(const QString& path) {
    const QString rootPath = QStringLiteral("\\\\") + displayName();
    if (!path.startsWith(rootPath, Qt::CaseInsensitive))
        return std::nullopt;
    if (path.size() == rootPath.size())
        return m_rootFolderId;
    return findUnder(m_rootFolderId, QStringView(path).mid(rootPath.size()));
}

// Names may hold backslashes themselves, so every child whose name fits the next part of
// the path is tried, not just the text up to the next backslash. Children spelled exactly
// as the path spells them are tried before those that differ only in letter case.
std::optional<qint64> StoreDatabase::findUnder(qint64 folderId, QStringView rest) {
    if (!rest.startsWith(QLatin1Char('\\')))
        return std::nullopt;
    rest = rest.mid(1);
    const std::vector<FolderRecord> children = childFolders(folderId);
    for (const Qt::CaseSensitivity sensitivity : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        for (const FolderRecord& child : children) {
            const bool tried = sensitivity == Qt::CaseInsensitive && rest.startsWith(child.name);
            if (tried || !rest.startsWith(child.name, sensitivity))
                continue;
            const QStringView after = rest.mid(child.name.size());
            if (after.isEmpty())
                return child.id;
            if (const auto found = findUnder(child.id, after))
                return found;
        }
    }
    return std::nullopt;
}

std::vector<qint64> StoreDatabase::itemIds(qint64 folderId) {
    auto query = statement("SELECT id FROM items WHERE folder_id = ? ORDER BY id");
    query->bind(1, folderId);
    std::vector<qint64> ids;
    while (query->step())
        ids.push_back(query->integer(0));
    return ids;
}

std::optional<ItemRecord> StoreDatabase::readItemSummary(qint64 id, qint64* folderId) {
    auto query = statement(
        "SELECT message_class, subject, sender_email, sender_name, receiver_names, sent_time, "
        "received_time, expiry_time, flag_state, unread, sent, folder_id FROM items WHERE id = ?");
    query->bind(1, id);
    if (!query->step())
        return std::nullopt;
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
    if (folderId != nullptr)
        *folderId = query->integer(11);
    return item;
}

QString StoreDatabase::readItemBody(qint64 id) {
    auto query = statement("SELECT body FROM items WHERE id = ?");
    query->bind(1, id);
    if (!query->step())
        throw StoreError(QStringLiteral("The item no longer exists."));
    return query->text(0);
}

std::optional<QString> StoreDatabase::readItemHeaders(qint64 id) {
    auto query = statement("SELECT transport_headers FROM items WHERE id = ?");
    query->bind(1, id);
    if (!query->step())
        throw StoreError(QStringLiteral("The item no longer exists."));
    return query->optionalText(0);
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

namespace {

// The item columns in the order both the insert and the update bind them.
void bindItemValues(SqliteStatement& statement, const ItemRecord& item) {
    statement.bind(1, item.messageClass)
        .bind(2, item.subject)
        .bind(3, item.senderEmail)
        .bind(4, item.senderName)
        .bind(5, item.receiverNames)
        .bind(6, item.sentTime)
        .bind(7, item.receivedTime)
        .bind(8, item.expiryTime)
        .bind(9, qint64{item.flagState})
        .bind(10, item.unread)
        .bind(11, item.sent)
        .bind(12, item.body)
        .bind(13, item.transportHeaders);
}

} // namespace

qint64 StoreDatabase::insertItem(qint64 folderId, const ItemRecord& item,
                                 const std::vector<AttachmentRecord>& attachments) {
    qint64 id = 0;
    runInTransaction([&] {
        auto insert = statement(
            "INSERT INTO items (message_class, subject, sender_email, sender_name, "
            "receiver_names, sent_time, received_time, expiry_time, flag_state, unread, sent, "
            "body, transport_headers, folder_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?)");
        bindItemValues(*insert, item);
        insert->bind(14, folderId).run();
        id = sqlite3_last_insert_rowid(m_connection.handle());
        auto attach = statement("INSERT INTO attachments (item_id, name, data) VALUES (?, ?, ?)");
        for (const AttachmentRecord& attachment : attachments) {
            attach->bind(1, id).bind(2, attachment.name).bind(3, attachment.data).run();
        }
    });
    return id;
}

void StoreDatabase::updateItem(qint64 id, const ItemRecord& item,
                               const std::vector<AttachmentRecord>* attachments) {
    runInTransaction([&] {
        auto update = statement(
            "UPDATE items SET message_class = ?, subject = ?, sender_email = ?, sender_name = ?, "
            "receiver_names = ?, sent_time = ?, received_time = ?, expiry_time = ?, "
            "flag_state = ?, unread = ?, sent = ?, body = ?, transport_headers = ? WHERE id = ?");
        bindItemValues(*update, item);
        update->bind(14, id).run();
        if (sqlite3_changes(m_connection.handle()) == 0)
            throw StoreError(QStringLiteral("The item no longer exists."));
        if (attachments == nullptr)
            return;
        auto drop = statement("DELETE FROM attachments WHERE item_id = ?");
        drop->bind(1, id).run();
        auto attach = statement("INSERT INTO attachments (item_id, name, data) VALUES (?, ?, ?)");
        for (const AttachmentRecord& attachment : *attachments)
            attach->bind(1, id).bind(2, attachment.name).bind(3, attachment.data).run();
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
