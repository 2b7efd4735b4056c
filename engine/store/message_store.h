#pragma once
// One open store file.

#include "engine/store/store_object.h"

class CMessageStore : public CStoreObject {
public:
    using CStoreObject::CStoreObject;

    QString GetDisplayName() const;
    // Wrap with CStoreFolder.
    IDispatch* GetTopFolder() const;
    // 1 ANSI, 2 Unicode, 0 unknown.
    LONG GetFileFormat() const;
    void SetDisplayName(const QString& name) const;
};
