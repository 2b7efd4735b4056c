#include "platform/msgstore/folder_objects.h"

#include "platform/msgstore/item_collection_object.h"

namespace {

constexpr QLatin1StringView kDefaultFolderClass("IPM.Note");
constexpr QLatin1StringView kFolderClassPrefix("IPF.");
constexpr QLatin1StringView kItemClassPrefix("IPM.");

} // namespace

std::span<const DispatchMember<FolderObject>> FolderObject::members() {
    static const std::vector<DispatchMember<FolderObject>> table{
        {kItems, DISPATCH_PROPERTYGET, {}, &FolderObject::items},
        {kSubFolders, DISPATCH_PROPERTYGET, {}, &FolderObject::subFolders},
        {kFullPath, DISPATCH_PROPERTYGET, {}, &FolderObject::fullPath},
        {kItemClass, DISPATCH_PROPERTYGET, {}, &FolderObject::itemClass},
        {kName, DISPATCH_PROPERTYGET, {}, &FolderObject::name},
        {kCommit, DISPATCH_METHOD, {}, &FolderObject::commit},
    };
    return table;
}

VARIANT FolderObject::items(const CallArgs&) {
    return NewObjectResult<ItemCollectionObject>(m_store, m_folderId);
}

VARIANT FolderObject::subFolders(const CallArgs&) {
    m_store->database().folder(m_folderId);
    return NewObjectResult<FolderCollectionObject>(m_store, m_folderId);
}

VARIANT FolderObject::fullPath(const CallArgs&) {
    return VARIANT::fromBstr(m_store->database().folderPath(m_folderId));
}

VARIANT FolderObject::itemClass(const CallArgs&) {
    return VARIANT::fromBstr(m_store->database().folder(m_folderId).itemClass);
}

// The top folder is named after its store, as its path shows.
VARIANT FolderObject::name(const CallArgs&) {
    StoreDatabase& database = m_store->database();
    if (m_folderId == database.rootFolderId())
        return VARIANT::fromBstr(database.displayName());
    return VARIANT::fromBstr(database.folder(m_folderId).name);
}

// Every change to a folder's content is saved when it is made; the commit confirms that the
// folder is still there.
VARIANT FolderObject::commit(const CallArgs&) {
    m_store->database().folder(m_folderId);
    return {};
}

std::span<const DispatchMember<FolderCollectionObject>> FolderCollectionObject::members() {
    static const std::vector<DispatchMember<FolderCollectionObject>> table{
        {kCount, DISPATCH_PROPERTYGET, {}, &FolderCollectionObject::count},
        {kFindFolder,
         DISPATCH_PROPERTYGET,
         {argType(VT_I4) | argType(VT_BSTR)},
         &FolderCollectionObject::findFolder},
        {kCreateFolder,
         DISPATCH_METHOD,
         {kText, kOptionalText},
         &FolderCollectionObject::createFolder},
    };
    return table;
}

VARIANT FolderCollectionObject::count(const CallArgs&) {
    return VARIANT::fromI4(static_cast<LONG>(m_store->database().childFolderCount(m_parentId)));
}

VARIANT FolderCollectionObject::findFolder(const CallArgs& args) {
    StoreDatabase& database = m_store->database();
    const VARIANT& key = args.at(0);
    if (key.vt() == VT_BSTR) {
        const auto found = database.childFolderByName(m_parentId, key.bstrVal());
        return found ? NewObjectResult<FolderObject>(m_store, found->id) : NoObjectResult();
    }
    const LONG index = key.lVal();
    const auto found = index < 1 ? std::nullopt : database.childFolderAt(m_parentId, index - 1);
    return found ? NewObjectResult<FolderObject>(m_store, *found) : NoObjectResult();
}

// A folder class ("IPF.Task") names the kind of folder; the folder then holds items of the
// matching class ("IPM.Task"), which is what GetItemClass reports. Any other text is taken as
// the item class itself, and without one the folder takes its parent's kind.
VARIANT FolderCollectionObject::createFolder(const CallArgs& args) {
    StoreDatabase& database = m_store->database();
    QString itemClass = args.textOr(1, QString());
    if (itemClass.startsWith(kFolderClassPrefix) && itemClass.size() > kFolderClassPrefix.size())
        itemClass = kItemClassPrefix + itemClass.mid(kFolderClassPrefix.size());
    if (itemClass.isEmpty())
        itemClass = database.folder(m_parentId).itemClass;
    if (itemClass.isEmpty())
        itemClass = kDefaultFolderClass;
    const qint64 id = database.createFolder(m_parentId, args.text(0), itemClass);
    return NewObjectResult<FolderObject>(m_store, id);
}
