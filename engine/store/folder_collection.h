#pragma once
// The direct sub-folders of a folder, 1-based.

#include "engine/store/store_object.h"

class CFolderCollection : public CStoreObject {
public:
    using CStoreObject::CStoreObject;

    LONG GetCount() const;
    // `indexOrName`: VARIANT::fromI4(1..count) or VARIANT::fromBstr(name). Null when there is
    // no such sub-folder; wrap with CStoreFolder.
    IDispatch* FindFolder(const VARIANT& indexOrName) const;
    // `folderClass`: VARIANT::fromBstr(class) or VARIANT::missing(). Wrap with CStoreFolder.
    IDispatch* CreateFolder(const QString& name, const VARIANT& folderClass) const;
};
