#pragma once
// The items of a folder, as a snapshot of their ids taken when the collection is made:
// indices 1..count keep naming the same items while items leave the folder, so a scan that
// deletes or moves visits every counted item exactly once.

#include "platform/msgstore/automation_object.h"
#include "platform/msgstore/store_context.h"

class ItemCollectionObject : public AutomationObject<ItemCollectionObject> {
public:
    static constexpr DISPID kCount = 1;
    static constexpr DISPID kItemAt = 0;
    static constexpr DISPID kCreateItem = 4;
    static std::span<const DispatchMember<ItemCollectionObject>> members();

    ItemCollectionObject(StoreContextPtr store, qint64 folderId);

private:
    VARIANT count(const CallArgs& args);
    VARIANT itemAt(const CallArgs& args);
    VARIANT createItem(const CallArgs& args);

    StoreContextPtr m_store;
    qint64 m_folderId;
    std::vector<qint64> m_itemIds;
};
