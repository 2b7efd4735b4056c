/*
 * Counts a folder's items, fetches one by 1-based index and adds one of a given class, each by one
 * retried automation call.
 */
#include "engine/store/item_collection.h"

namespace {
constexpr DISPID kCount = 1;
constexpr DISPID kItem = 0;
constexpr DISPID kAdd = 4;
} // namespace

LONG CItemCollection::GetCount() const {
    return InvokeWithRetry<LONG>(kCount, DISPATCH_PROPERTYGET, VT_I4);
}

IDispatch* CItemCollection::GetItemAt(const VARIANT& index) const {
    return InvokeWithRetry<IDispatch*>(kItem, DISPATCH_PROPERTYGET, VT_DISPATCH, CallArgs(index));
}

// Null after two failures wraps as an empty CStoreItem.
IDispatch* CItemCollection::CreateItem(const VARIANT& messageClass) const {
    return InvokeWithRetry<IDispatch*>(kAdd, DISPATCH_METHOD, VT_DISPATCH, CallArgs(messageClass));
}
