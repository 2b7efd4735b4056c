#include "platform/msgstore/item_collection_object.h"

#include "platform/msgstore/item_object.h"

ItemCollectionObject::ItemCollectionObject(StoreContextPtr store, qint64 folderId)
    : m_store(std::move(store)), m_folderId(folderId),
      m_itemIds(m_store->database().itemIds(folderId)) {}

std::span<const DispatchMember<ItemCollectionObject>> ItemCollectionObject::members() {
    static const std::vector<DispatchMember<ItemCollectionObject>> table{
        {kCount, DISPATCH_PROPERTYGET, {}, &ItemCollectionObject::count},
        {kItemAt, DISPATCH_PROPERTYGET, {argType(VT_UI4)}, &ItemCollectionObject::itemAt},
        {kCreateItem, DISPATCH_METHOD, {kText}, &ItemCollectionObject::createItem},
    };
    return table;
}

VARIANT ItemCollectionObject::count(const CallArgs&) {
    return VARIANT::fromI4(static_cast<LONG>(m_itemIds.size()));
}

// The item keeps its index after it has left the folder; one deleted since the snapshot can
// no longer be fetched.
VARIANT ItemCollectionObject::itemAt(const CallArgs& args) {
    const std::uint32_t index = args.at(0).ulVal();
    if (index < 1 || index > m_itemIds.size())
        throw StoreError(QStringLiteral("There is no item at index %1.").arg(index));
    const qint64 id = m_itemIds[index - 1];
    qint64 folderId = 0;
    int attachmentCount = 0;
    StoredItemValues stored;
    auto values = m_store->database().readItem(id, &folderId, &attachmentCount, &stored);
    if (!values)
        throw StoreError(QStringLiteral("The item at index %1 no longer exists.").arg(index));
    return NewObjectResult<ItemObject>(m_store, id, folderId, std::move(values), attachmentCount,
                                       std::move(stored));
}

// The folder is looked for when the item is saved: a new-store run makes an item for each copy,
// and a read of its own for each would cost as much as the copy's write.
VARIANT ItemCollectionObject::createItem(const CallArgs& args) {
    m_store->database();
    return NewObjectResult<ItemObject>(m_store, m_folderId, args.text(0));
}
