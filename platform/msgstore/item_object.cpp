/*
 * Implements one mail item, saved or new, as an automation object whose values are read from the
 * store on first use and then kept in memory. Setters go through put(), which marks the column as
 * changed and drops that column's raw stored value; commit() then updates the saved item with the
 * changed columns, or inserts a new one. Every member starts with database(), which throws once
 * remove() or a move between stores has set m_removed, so a removed item refuses every later call.
 * Copies and moves accept a FolderObject or another ItemObject as their target.
 * AttachmentCollectionObject only reports a count.
 */
#include "platform/msgstore/item_object.h"

#include "platform/msgstore/folder_objects.h"
#include "platform/msgstore/mapi_message_object.h"

namespace {

// remove() looks this folder up under the top folder and creates it there, holding mail items,
// when no sub-folder of that name exists.
constexpr QLatin1StringView kDeletedItems("Deleted Items");
constexpr QLatin1StringView kMailClass("IPM.Note");

// Returned rather than thrown, so each caller writes "throw itemGone()".
StoreError itemGone() {
    return StoreError(QStringLiteral("The item no longer exists."));
}

// The target of a copy or a move as one of our objects, or null. One that another thread
// made is refused: its store connection may be in use on that thread right now.
template <typename T> T* targetOf(IDispatch* target) {
    // The cast yields null for a dispatch pointer that is not a T, which lets copyInto try a
    // folder first and then an item.
    auto* object = dynamic_cast<T*>(target);
    if (object != nullptr && !object->ownedByCallingThread())
        throw StoreError(QStringLiteral("The target belongs to another thread."));
    return object;
}

} // namespace

std::span<const DispatchMember<ItemObject>> ItemObject::members() {
    using I = ItemObject;
    using R = ItemRecord;
    using C = ItemColumn;
    constexpr WORD get = DISPATCH_PROPERTYGET;
    constexpr WORD put = DISPATCH_PROPERTYPUT;
    const ArgTypes date = argType(VT_DATE);
    const ArgTypes boolean = argType(VT_BOOL);
    // Each writable property appears twice under one DISPID, once with the get flag and once with
    // the put flag; message class, attachments, MAPI message and entry id have no put entry.
    static const std::vector<DispatchMember<ItemObject>> table{
        {kSubject, get, {}, &I::getText<&R::subject>},
        {kSubject, put, {kText}, &I::setText<&R::subject, C::Subject>},
        {kBody, get, {}, &I::getBody},
        {kBody, put, {kText}, &I::setText<&R::body, C::Body>},
        {kMessageClass, get, {}, &I::getText<&R::messageClass>},
        {kSenderEmail, get, {}, &I::getText<&R::senderEmail>},
        {kSenderEmail, put, {kText}, &I::setText<&R::senderEmail, C::SenderEmail>},
        {kSenderName, get, {}, &I::getText<&R::senderName>},
        {kSenderName, put, {kText}, &I::setText<&R::senderName, C::SenderName>},
        {kReceiverNames, get, {}, &I::getText<&R::receiverNames>},
        {kReceiverNames, put, {kText}, &I::setText<&R::receiverNames, C::ReceiverNames>},
        {kReceivedTime, get, {}, &I::getDate<&R::receivedTime>},
        {kReceivedTime, put, {date}, &I::setDate<&R::receivedTime, C::ReceivedTime>},
        {kSentTime, get, {}, &I::getDate<&R::sentTime>},
        {kSentTime, put, {date}, &I::setDate<&R::sentTime, C::SentTime>},
        {kExpiryTime, get, {}, &I::getDate<&R::expiryTime>},
        {kExpiryTime, put, {date}, &I::setDate<&R::expiryTime, C::ExpiryTime>},
        {kFlagState, get, {}, &I::getFlagState},
        {kFlagState, put, {argType(VT_I4)}, &I::setFlagState},
        {kUnread, get, {}, &I::getBool<&R::unread>},
        {kUnread, put, {boolean}, &I::setBool<&R::unread, C::Unread>},
        {kSent, get, {}, &I::getBool<&R::sent>},
        {kSent, put, {boolean}, &I::setBool<&R::sent, C::Sent>},
        {kAttachments, get, {}, &I::attachments},
        {kMapiMessage, get, {}, &I::mapiMessage},
        {kEntryId, get, {}, &I::entryId},
        {kCopyInto, DISPATCH_METHOD, {argType(VT_DISPATCH)}, &I::copyInto},
        {kMoveInto, DISPATCH_METHOD, {argType(VT_DISPATCH)}, &I::moveInto},
        {kRemove, DISPATCH_METHOD, {argType(VT_INT)}, &I::remove},
        {kCommit, DISPATCH_METHOD, {}, &I::commit},
    };
    return table;
}

// Used for saved items: when summary is empty, values() reads the record on first use, and an
// empty attachmentCount means the count is not known yet.
ItemObject::ItemObject(StoreContextPtr store, qint64 itemId, qint64 folderId,
                       std::optional<ItemRecord> summary, std::optional<int> attachmentCount,
                       StoredItemValues stored)
    : m_store(std::move(store)), m_itemId(itemId), m_folderId(folderId),
      m_values(std::move(summary)), m_attachmentCount(attachmentCount),
      m_stored(std::move(stored)) {}

// A new item: every column is marked changed, so its first commit writes the whole record,
// including the message class set here.
ItemObject::ItemObject(StoreContextPtr store, qint64 folderId, const QString& messageClass)
    : m_store(std::move(store)), m_folderId(folderId), m_values(ItemRecord{}),
      m_changed(ItemColumns::all()) {
    m_values->messageClass = messageClass;
}

// Every member goes through this, so any call after the item was removed throws.
StoreDatabase& ItemObject::database() const {
    if (m_removed)
        throw itemGone();
    return m_store->database();
}

// The lazy read also fills m_stored and the attachment count; the folder is not asked for because
// the object already holds it.
ItemRecord& ItemObject::values() {
    StoreDatabase& store = database();
    if (!m_values) {
        int attachmentCount = 0;
        m_values = store.readItem(m_itemId, nullptr, &attachmentCount, &m_stored);
        // An empty result means the item was deleted since this object was made.
        if (!m_values)
            throw itemGone();
        m_attachmentCount = attachmentCount;
    }
    return *m_values;
}

const QString& ItemObject::body() {
    return values().body;
}

const std::optional<QString>& ItemObject::headers() {
    return values().transportHeaders;
}

// Attachments taken from a copy and not yet committed win over the stored ones; an unsaved item,
// or one whose count is known to be 0, skips the read, while an unknown count still reads.
std::vector<StoredAttachment> ItemObject::currentAttachments() {
    StoreDatabase& store = database();
    if (m_pendingAttachments)
        return *m_pendingAttachments;
    if (!isSaved() || m_attachmentCount == 0)
        return {};
    return store.readStoredAttachments(m_itemId);
}

// values() runs first so a lazy read happens before the change and cannot overwrite it; dropping
// the raw stored value makes the new value the one that gets written.
template <auto Field, typename T> void ItemObject::put(ItemColumn column, T value) {
    values().*Field = std::move(value);
    m_stored.at(column).reset();
    m_changed.add(column);
}

template <auto Field> VARIANT ItemObject::getText(const CallArgs&) {
    return VARIANT::fromBstr(values().*Field);
}

template <auto Field, ItemColumn Column> VARIANT ItemObject::setText(const CallArgs& args) {
    put<Field>(Column, args.text(0));
    return {};
}

template <auto Field> VARIANT ItemObject::getDate(const CallArgs&) {
    return VARIANT::fromDate(values().*Field);
}

template <auto Field, ItemColumn Column> VARIANT ItemObject::setDate(const CallArgs& args) {
    put<Field>(Column, args.at(0).date());
    return {};
}

template <auto Field> VARIANT ItemObject::getBool(const CallArgs&) {
    return VARIANT::fromBool(values().*Field);
}

// A state set to what the item already shows keeps the stored value that says so (another
// program's 5 for true): a copy whose caller carries the states over itself stays exact.
template <auto Field, ItemColumn Column> VARIANT ItemObject::setBool(const CallArgs& args) {
    // Example: the store holds 5 and the item shows true; setting true changes nothing and keeps
    // the 5, while setting false, or true with no raw value kept, goes through put().
    const bool state = args.at(0).boolVal() != VARIANT_FALSE;
    if (values().*Field != state || !m_stored.at(Column))
        put<Field>(Column, state);
    return {};
}

VARIANT ItemObject::getBody(const CallArgs&) {
    return VARIANT::fromBstr(body());
}

VARIANT ItemObject::getFlagState(const CallArgs&) {
    return VARIANT::fromI4(values().flagState);
}

VARIANT ItemObject::setFlagState(const CallArgs& args) {
    put<&ItemRecord::flagState>(ItemColumn::FlagState, args.at(0).lVal());
    return {};
}

// The count comes from pending attachments first, then a count already known, then a store query;
// a new item with none reports 0.
VARIANT ItemObject::attachments(const CallArgs&) {
    StoreDatabase& store = database();
    int count = 0;
    if (m_pendingAttachments)
        count = static_cast<int>(m_pendingAttachments->size());
    else if (m_attachmentCount)
        count = *m_attachmentCount;
    else if (isSaved())
        count = store.attachmentCount(m_itemId);
    return NewObjectResult<AttachmentCollectionObject>(count);
}

// headers() may be empty for an item without transport headers; it is passed on as it is.
VARIANT ItemObject::mapiMessage(const CallArgs&) {
    IMessage* message = new MapiMessageObject(headers());
    return VARIANT::attachUnknown(message);
}

// What names the saved item in its store, the same on every listing of it; empty for an item
// not saved yet.
VARIANT ItemObject::entryId(const CallArgs&) {
    database();
    // The id in hexadecimal, for example 255 gives "ff".
    return VARIANT::fromBstr(isSaved() ? QString::number(m_itemId, 16) : QString());
}

// Onto a folder: a saved copy, attachments included, which the call gives back. Onto an
// item: that item takes every value and attachment of this one, saved when it is committed.
VARIANT ItemObject::copyInto(const CallArgs& args) {
    IDispatch* target = args.at(0).pdispVal();
    if (target == nullptr)
        throw StoreError(QStringLiteral("No target was given for the copy."));
    if (auto* folder = targetOf<FolderObject>(target)) {
        // values() is called on a line of its own so m_stored is filled before it is passed on;
        // within one call the order of argument evaluation is not specified.
        const ItemRecord& record = values(); // reads m_stored too
        const qint64 copyId = folder->store()->database().insertItem(
            folder->folderId(), record, m_stored, currentAttachments());
        return NewObjectResult<ItemObject>(folder->store(), copyId, folder->folderId());
    }
    if (auto* item = targetOf<ItemObject>(target)) {
        // Copying an item onto itself changes nothing.
        if (item != this) {
            // A local copy, because takeCopyOf takes its arguments by value and moves them into
            // the target.
            ItemRecord copy = values(); // reads m_stored too
            item->takeCopyOf(std::move(copy), m_stored, currentAttachments());
        }
        return {};
    }
    throw StoreError(QStringLiteral("An item can be copied only into a folder or an item."));
}

// The target must not be removed; all columns are marked changed and the attachments stay pending
// until its commit writes them.
void ItemObject::takeCopyOf(ItemRecord values, StoredItemValues stored,
                            std::vector<StoredAttachment> attachments) {
    database();
    m_values = std::move(values);
    m_stored = std::move(stored);
    m_pendingAttachments = std::move(attachments);
    m_changed = ItemColumns::all();
}

// Within one store the move is a single update, so the item is never lost or doubled.
// Between two stores it is a copy saved in the target and then a delete in the source: a
// crash in between leaves the item in both, never in neither. A delete that fails takes the
// copy back, so a caller that tries the move again does not leave a second copy behind.
VARIANT ItemObject::moveInto(const CallArgs& args) {
    // A null pointer casts to null as well, so it is reported as not a folder.
    auto* folder = targetOf<FolderObject>(args.at(0).pdispVal());
    if (folder == nullptr)
        throw StoreError(QStringLiteral("An item can be moved only into a folder."));
    StoreDatabase& store = database();
    // A new item must be committed before it can be moved.
    if (!isSaved())
        throw StoreError(QStringLiteral("The item has not been saved yet."));
    // The same store context means one moveItem update; this object stays valid, follows the item
    // to its new folder and is returned.
    if (folder->store() == m_store) {
        store.moveItem(m_itemId, folder->folderId());
        m_folderId = folder->folderId();
        return VARIANT::fromDispatch(this);
    }
    StoreDatabase& targetStore = folder->store()->database();
    const ItemRecord& record = values(); // reads m_stored too
    const qint64 copyId =
        targetStore.insertItem(folder->folderId(), record, m_stored, currentAttachments());
    try {
        store.deleteItem(m_itemId);
    } catch (const StoreError&) {
        targetStore.deleteItem(copyId);
        throw;
    }
    // This object now names the deleted source item; the returned object names the copy.
    m_removed = true;
    return NewObjectResult<ItemObject>(folder->store(), copyId, folder->folderId());
}

VARIANT ItemObject::remove(const CallArgs& args) {
    StoreDatabase& store = database();
    const int mode = args.at(0).intVal();
    if (mode == kRemovePermanently) {
        if (isSaved())
            store.deleteItem(m_itemId);
        m_removed = true;
        return {};
    }
    // An unknown mode throws before anything has changed.
    if (mode != kRemoveToDeletedItems)
        throw StoreError(QStringLiteral("Unknown removal mode %1.").arg(mode));
    // An item never saved has nothing in the store to move or delete.
    if (!isSaved()) {
        m_removed = true;
        return {};
    }
    // The transaction makes finding or creating the folder and the move happen together or not at
    // all; m_folderId is set only after the move succeeds.
    store.runInTransaction([&] {
        const qint64 root = store.rootFolderId();
        const auto existing = store.childFolderByName(root, kDeletedItems);
        const qint64 deletedItems =
            existing ? existing->id : store.createFolder(root, kDeletedItems, kMailClass);
        store.moveItem(m_itemId, deletedItems);
        m_folderId = deletedItems;
    });
    return {};
}

VARIANT ItemObject::commit(const CallArgs&) {
    StoreDatabase& store = database();
    // Nothing changed and no pending attachments: the call returns without reading or writing.
    if (m_changed.none() && !m_pendingAttachments)
        return {};
    const ItemRecord& record = values();
    if (isSaved())
        store.updateItem(m_itemId, record, m_changed, m_stored,
                         m_pendingAttachments ? &*m_pendingAttachments : nullptr);
    else
        m_itemId = store.insertItem(m_folderId, record, m_stored,
                                    m_pendingAttachments.value_or(std::vector<StoredAttachment>{}));
    // The committed attachments become the known count, so later counts need no store query.
    if (m_pendingAttachments)
        m_attachmentCount = static_cast<int>(m_pendingAttachments->size());
    // Clearing both means a second commit without new changes writes nothing.
    m_changed = ItemColumns();
    m_pendingAttachments.reset();
    return {};
}

std::span<const DispatchMember<AttachmentCollectionObject>> AttachmentCollectionObject::members() {
    static const std::vector<DispatchMember<AttachmentCollectionObject>> table{
        {kCount, DISPATCH_PROPERTYGET, {}, &AttachmentCollectionObject::count},
    };
    return table;
}

// The count is fixed when the collection is made and does not follow later changes to the item.
VARIANT AttachmentCollectionObject::count(const CallArgs&) {
    return VARIANT::fromI4(m_count);
}
