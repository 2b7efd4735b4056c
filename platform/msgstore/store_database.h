#pragma once
// One store file: a SQLite database with its own application id and schema version. This is
// the only code that knows the schema; the automation objects and the store builders work
// through it. Opening never changes a file it refuses (but for the journal of a writer that
// died, which SQLite plays back before anything reads the file), and creating never replaces
// one.
//
// An open store holds the file's lock (see StoreFileLock): another program finds it in use. A
// file this program may only read opens read-only, and every change to it fails at once.

#include "platform/msgstore/folder_index.h"
#include "platform/msgstore/sqlite_handle.h"
#include "platform/msgstore/store_records.h"
#include "platform/msgstore/stored_item.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class StoreFileLock;

class StoreDatabase {
public:
    // "VTMS" in the file header, and the schema this code writes and reads.
    static constexpr qint32 kApplicationId = 0x56544D53;
    static constexpr qint32 kSchemaVersion = 1;
    static constexpr int kFileFormatUnicode = 2;
    // How long a write waits for another store of this process on the same file; another
    // program's lock is never waited for.
    static constexpr std::chrono::milliseconds kInProcessBusyWait{5000};
    // The size of write-ahead log at which SQLite copies it into the file (see checkpointEvery).
    static constexpr qint64 kCheckpointLogBytes = 80 * 1024 * 1024;

    // Why the file at `path` cannot be opened as a store (read from its header bytes only,
    // so nothing is created or changed), or no value when it looks like one of ours.
    static std::optional<QString> checkStoreFile(const QString& path);
    // Opens an existing store once it has proved whole as SQLite reads it, with its -wal, and
    // with a journal that a writer left played back (see IsSoundStore). A path through links
    // names the file it reaches then; messages keep the path as given. Raises StoreError,
    // leaving the file as it was and nothing beside it, for a missing path, a directory, an
    // unreadable, foreign, damaged or newer file, a file another program has open, a folder
    // tree deeper than kDeepestFolderLevel, and a file whose -wal or journal cannot be read or
    // played back here.
    static std::unique_ptr<StoreDatabase> open(const QString& path);
    // Creates a store at a path where nothing exists yet, holding its top folder and, when
    // asked, a "Deleted Items" folder, then whatever `fill` writes into it. The file appears
    // complete or not at all: it is built under a temporary name and moved into place.
    static std::unique_ptr<StoreDatabase>
    create(const QString& path, const QString& displayName, bool withDeletedItems = true,
           const std::function<void(StoreDatabase&)>& fill = {});

    StoreDatabase(const StoreDatabase&) = delete;
    StoreDatabase& operator=(const StoreDatabase&) = delete;
    ~StoreDatabase();

    const QString& path() const { return m_path; }
    bool readOnly() const { return m_readOnly; }
    QString displayName();
    void setDisplayName(const QString& name);
    qint64 rootFolderId() const { return m_rootFolderId; }

    std::optional<FolderRecord> findFolder(qint64 id);
    FolderRecord folder(qint64 id); // raises when the folder is gone
    std::vector<FolderRecord> childFolders(qint64 parentId);
    // The number of direct sub-folders, and the one at a 0-based index in their order: O(1).
    int childFolderCount(qint64 parentId);
    std::optional<qint64> childFolderAt(qint64 parentId, int index);
    // As in every mail store, a folder's name is matched without regard to letter case, by
    // Unicode simple case folding (QString::toCaseFolded): "Ärger" and "ärger" name one
    // folder, "Größe" and "GRÖẞE" too, while "Größe" and "GRÖSSE" stay two names. A folder
    // keeps the case it was created with.
    std::optional<FolderRecord> childFolderByName(qint64 parentId, const QString& name);
    // Refuses a name that a sibling already has, in any letter case.
    qint64 createFolder(qint64 parentId, const QString& name, const QString& itemClass);
    // "\\" + display name for the top folder, the parent's path + "\" + name below it.
    QString folderPath(qint64 id);
    // Matches the display name and every folder name without regard to letter case.
    std::optional<qint64> folderByPath(const QString& path);

    std::vector<qint64> itemIds(qint64 folderId);
    // Every value of the item, with its folder and its number of attachments when asked, in one
    // statement: a scan asks for several values of each item it fetches, and each statement
    // costs more than the columns it reads. `stored` gets the values that the record does not
    // hold exactly (see StoredItemValues), so that a copy can carry them as they are.
    std::optional<ItemRecord> readItem(qint64 id, qint64* folderId = nullptr,
                                       int* attachmentCount = nullptr,
                                       StoredItemValues* stored = nullptr);
    std::optional<qint64> itemFolder(qint64 id);
    int attachmentCount(qint64 id);
    std::vector<AttachmentRecord> readAttachments(qint64 id);
    // The item's attachments as the file holds them, for a copy that carries them exactly.
    std::vector<StoredAttachment> readStoredAttachments(qint64 id);

    qint64 insertItem(qint64 folderId, const ItemRecord& item,
                      const std::vector<AttachmentRecord>& attachments);
    // A copy: the columns `stored` holds are written as stored, the others from `item`.
    qint64 insertItem(qint64 folderId, const ItemRecord& item, const StoredItemValues& stored,
                      const std::vector<StoredAttachment>& attachments);
    // Writes these columns, as stored where `stored` holds them and from `item` otherwise, and
    // leaves every other column as it is; replaces the attachments when they are given.
    void updateItem(qint64 id, const ItemRecord& item, ItemColumns columns,
                    const StoredItemValues& stored,
                    const std::vector<StoredAttachment>* attachments);
    void moveItem(qint64 id, qint64 folderId);
    void deleteItem(qint64 id);

    // Runs `work` in one write transaction; nested calls join the one already open. On a
    // read-only store it raises at once, and so it does, with kStoreReplaced, once another
    // program has replaced or removed the file: the transaction that finds this is rolled
    // back.
    void runInTransaction(const std::function<void()>& work);

    // Only the factories above make stores; the key keeps the constructor theirs.
    class Key {
        friend class StoreDatabase;
        Key() = default;
    };
    // `connectionName` is the path, or a "file:" URI for it with SQLITE_OPEN_URI.
    StoreDatabase(Key, const QString& path, const QString& connectionName, int openFlags,
                  std::shared_ptr<StoreFileLock> lock);

private:
    class ScopedStatement;
    static std::unique_ptr<StoreDatabase> openFile(const QString& path, const QString& file);
    void proveSound();
    void configureConnection();
    void checkpointEvery(qint64 logBytes);
    void readStoreHeader();
    void commitWhileInPlace(SqliteTransaction& transaction);
    static int onBusy(void* store, int attempts);
    ScopedStatement statement(const char* sql);
    bool folderExists(qint64 id);
    // UPDATE of exactly these item columns.
    ScopedStatement itemUpdate(ItemColumns columns);
    template <typename Attachments>
    void insertAttachments(qint64 itemId, const Attachments& attachments);
    qint64 insertItemRow(qint64 folderId, const ItemRecord& item, const StoredItemValues& stored);
    // The folder tree in memory, read anew when another connection has changed the file.
    FolderIndex& folderIndex();
    qint64 dataVersion();
    // The display name as last read, without asking whether the file has changed since.
    QString knownDisplayName();

    QString m_path;
    // Declared before the connection so that the connection closes first: the file is
    // unlocked only once nothing of this store uses it.
    std::shared_ptr<StoreFileLock> m_lock;
    SqliteConnection m_connection;
    std::map<const char*, std::unique_ptr<SqliteStatement>> m_statements;
    std::map<unsigned long, std::unique_ptr<SqliteStatement>> m_itemUpdates;
    qint64 m_rootFolderId = 0;
    std::unique_ptr<FolderIndex> m_folderIndex;
    qint64 m_folderIndexVersion = 0;
    std::optional<QString> m_displayName;
    bool m_inTransaction = false;
    bool m_readOnly = false;
};
