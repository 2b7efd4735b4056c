/*
 * Reads an item's attachment count with one retried property get.
 */
#include "engine/store/attachment_collection.h"

namespace {
constexpr DISPID kCount = 0x50;
}

LONG CAttachmentCollection::GetCount() const {
    return InvokeWithRetry<LONG>(kCount, DISPATCH_PROPERTYGET, VT_I4);
}
