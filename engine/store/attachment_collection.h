#pragma once
// The attachments of an item.

#include "engine/store/store_object.h"

class CAttachmentCollection : public CStoreObject {
public:
    using CStoreObject::CStoreObject;

    LONG GetCount() const;
};
