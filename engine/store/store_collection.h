#pragma once
// The stores of a session.

#include "engine/store/store_object.h"

class CStoreCollection : public CStoreObject {
public:
    using CStoreObject::CStoreObject;

    // The store the session opened; wrap with CMessageStore.
    IDispatch* GetPrimaryStore() const;
    // Adds the store file to the profile the session is logged on to; callers pass
    // (path, VARIANT::fromI4(1), VARIANT::fromBstr(display name)). The object result is not
    // used: the caller releases it at once (or wraps it in a CStoreObject that goes away).
    IDispatch* AttachPstFile(const QString& path, const VARIANT& option,
                             const VARIANT& displayName) const;
};
