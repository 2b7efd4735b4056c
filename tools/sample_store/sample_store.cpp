/*
 * Builds in-memory folder trees of sample items, writes them into a new store file through
 * StoreDatabase, and reads them back. WriteStore creates the file and, inside one transaction,
 * starts at the root folder id. Each folder's items are inserted before its sub-folders are
 * created and filled recursively. ReadStoreSnapshot rebuilds the same tree from folder records,
 * item ids and attachments. The remaining functions search, count and list paths over a tree
 * without touching any file.
 */
#include "tools/sample_store/sample_store.h"

#include "platform/msgstore/store_database.h"

namespace {

// Items go into the existing folder `folderId`. The name and class of `folder` itself are never
// written; only each child's are, through createFolder, whose returned id becomes the target for
// that child's items.
void writeFolder(StoreDatabase& database, qint64 folderId, const SampleFolder& folder) {
    for (const SampleItem& item : folder.items)
        database.insertItem(folderId, item, item.attachments);
    for (const SampleFolder& child : folder.subFolders)
        writeFolder(database, database.createFolder(folderId, child.name, child.itemClass), child);
}

SampleFolder readFolder(StoreDatabase& database, const FolderRecord& record) {
    SampleFolder folder;
    folder.name = record.name;
    folder.itemClass = record.itemClass;
    for (const qint64 id : database.itemIds(record.id)) {
        SampleItem item;
        // Assigns only the ItemRecord part, so attachments and id are set separately below. An
        // item the database cannot read becomes a default ItemRecord instead of failing the
        // snapshot.
        static_cast<ItemRecord&>(item) = database.readItem(id).value_or(ItemRecord{});
        item.attachments = database.readAttachments(id);
        item.id = id;
        folder.items.push_back(std::move(item));
    }
    for (const FolderRecord& child : database.childFolders(record.id))
        folder.subFolders.push_back(readFolder(database, child));
    return folder;
}

// Appends before recursing, so paths come out in pre-order. Each level adds one backslash and the
// child's name: "\\Mail" gives "\\Mail\Inbox", then "\\Mail\Inbox\Projects".
void collectPaths(const SampleFolder& folder, const QString& path, QStringList& paths) {
    paths.append(path);
    for (const SampleFolder& child : folder.subFolders)
        collectPaths(child, path + QLatin1Char('\\') + child.name, paths);
}

// Folder is deduced as const SampleFolder for the const overload, so one body serves both. Empty
// `names` returns &top. Among same-named siblings, the first one matches.
template <typename Folder> Folder* findFolder(Folder& top, const QStringList& names) {
    Folder* current = &top;
    for (const QString& name : names) {
        auto found = std::find_if(current->subFolders.begin(), current->subFolders.end(),
                                  [&](const SampleFolder& child) { return child.name == name; });
        if (found == current->subFolders.end())
            return nullptr;
        current = &*found;
    }
    return current;
}

SampleFolder folderOf(const char* name, const char* itemClass,
                      std::vector<SampleFolder> subFolders = {}) {
    SampleFolder folder;
    folder.name = QString::fromUtf8(name);
    folder.itemClass = QString::fromUtf8(itemClass);
    folder.subFolders = std::move(subFolders);
    return folder;
}

} // namespace

SampleItem SampleItem::mail(const QString& subject, const QString& senderEmail,
                            const QString& body) {
    SampleItem item;
    item.subject = subject;
    item.senderEmail = senderEmail;
    item.body = body;
    return item;
}

SampleStore MailClientSkeleton(const QString& displayName) {
    SampleStore store;
    store.displayName = displayName;
    store.top.subFolders = {
        folderOf("Deleted Items", "IPM.Note"),
        folderOf("Inbox", "IPM.Note",
                 {folderOf("Projects", "IPM.Note", {folderOf("Archive 2023", "IPM.Note")}),
                  folderOf("Newsletters", "IPM.Note")}),
        folderOf("Sent Items", "IPM.Note"),
        folderOf("Drafts", "IPM.Note"),
        folderOf("Outbox", "IPM.Note"),
        folderOf("Junk E-mail", "IPM.Note"),
        folderOf("Calendar", "IPM.Appointment", {folderOf("Holidays", "IPM.Appointment")}),
        folderOf("Contacts", "IPM.Contact", {folderOf("Suppliers", "IPM.Contact")}),
        folderOf("Tasks", "IPM.Task"),
        folderOf("Notes", "IPM.StickyNote"),
        folderOf("Journal", "IPM.Journal"),
    };
    return store;
}

bool WriteStore(const QString& path, const SampleStore& store, QString* error) {
    try {
        // Only StoreError is caught. Any other exception passes out of WriteStore.
        StoreDatabase::create(path, store.displayName, false, [&](StoreDatabase& database) {
            database.runInTransaction(
                [&] { writeFolder(database, database.rootFolderId(), store.top); });
        });
        return true;
    } catch (const StoreError& failure) {
        if (error != nullptr)
            *error = failure.message();
        return false;
    }
}

std::optional<SampleStore> ReadStoreSnapshot(const QString& path, QString* error) {
    try {
        auto database = StoreDatabase::open(path);
        SampleStore store;
        store.displayName = database->displayName();
        store.top = readFolder(*database, database->folder(database->rootFolderId()));
        // Cleared so the snapshot's top compares equal to a tree built for WriteStore, whose top
        // name is never written.
        store.top.name.clear();
        return store;
    } catch (const StoreError& failure) {
        if (error != nullptr)
            *error = failure.message();
        return std::nullopt;
    }
}

SampleFolder* FindSampleFolder(SampleFolder& top, const QStringList& names) {
    return findFolder(top, names);
}

const SampleFolder* FindSampleFolder(const SampleFolder& top, const QStringList& names) {
    return findFolder(top, names);
}

// Counts this folder's items plus all descendants' items, recursively. A folder with no items and
// no sub-folders gives 0.
int CountSampleItems(const SampleFolder& folder) {
    int count = static_cast<int>(folder.items.size());
    for (const SampleFolder& child : folder.subFolders)
        count += CountSampleItems(child);
    return count;
}

QStringList SampleFolderPaths(const SampleStore& store) {
    QStringList paths;
    // The top path is two backslashes followed by the display name.
    collectPaths(store.top, QStringLiteral("\\\\") + store.displayName, paths);
    return paths;
}
