#pragma once
// One folder of a store.

#include "engine/store/store_object.h"

class CStoreFolder : public CStoreObject {
public:
    using CStoreObject::CStoreObject;

    // Wrap with CItemCollection; null means the folder's items cannot be reached.
    IDispatch* GetItemCollection() const;
    // Wrap with CFolderCollection.
    IDispatch* GetSubFolderCollection() const;
    QString GetFullPath() const;
    QString GetItemClass() const;
    QString GetName() const;
    // Saves the folder's changes. Made ONCE, without the retry rule: a failure is thrown to
    // the caller as CException (COleException or COleDispatchException). Does nothing on an
    // empty wrapper.
    void Commit() const;
};
