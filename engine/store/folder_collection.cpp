/*
 * Counts, looks up and creates a folder's direct sub-folders, each by one retried call that gives
 * null or 0 on failure.
 */
#include "engine/store/folder_collection.h"

namespace {
constexpr DISPID kCount = 1;
constexpr DISPID kItem = 0;
constexpr DISPID kAdd = 4;
} // namespace

LONG CFolderCollection::GetCount() const {
    return InvokeWithRetry<LONG>(kCount, DISPATCH_PROPERTYGET, VT_I4);
}

// Null comes both from a missing sub-folder and from a call that failed twice; only
// StoreFailureCount tells which.
IDispatch* CFolderCollection::FindFolder(const VARIANT& indexOrName) const {
    return InvokeWithRetry<IDispatch*>(kItem, DISPATCH_PROPERTYGET, VT_DISPATCH,
                                       CallArgs(indexOrName));
}

IDispatch* CFolderCollection::CreateFolder(const QString& name, const VARIANT& folderClass) const {
    return InvokeWithRetry<IDispatch*>(kAdd, DISPATCH_METHOD, VT_DISPATCH,
                                       CallArgs(VARIANT::fromBstr(name), folderClass));
}
