#pragma once
// The items of a folder, 1-based.

#include "engine/store/store_object.h"

class CItemCollection : public CStoreObject {
public:
    using CStoreObject::CStoreObject;

    LONG GetCount() const;
    // `index`: VARIANT::fromUI4(1..count). Wrap with CStoreItem.
    IDispatch* GetItemAt(const VARIANT& index) const;
    // `messageClass`: VARIANT::fromBstr(class). Wrap with CStoreItem.
    IDispatch* CreateItem(const VARIANT& messageClass) const;
};
