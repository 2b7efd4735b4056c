/*
 * Reaches the session's primary store and attaches a store file, each by one retried call that
 * gives null on failure.
 */
#include "engine/store/store_collection.h"

namespace {
constexpr DISPID kPrimaryStore = 4;
constexpr DISPID kAttachPstFile = 5;
} // namespace

IDispatch* CStoreCollection::GetPrimaryStore() const {
    return InvokeWithRetry<IDispatch*>(kPrimaryStore, DISPATCH_PROPERTYGET, VT_DISPATCH);
}

IDispatch* CStoreCollection::AttachPstFile(const QString& path, const VARIANT& option,
                                           const VARIANT& displayName) const {
    // Path, option and display name are passed in that order, each lent.
    return InvokeWithRetry<IDispatch*>(kAttachPstFile, DISPATCH_METHOD, VT_DISPATCH,
                                       CallArgs(VARIANT::fromBstr(path), option, displayName));
}
