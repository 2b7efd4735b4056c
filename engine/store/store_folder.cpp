#include "engine/store/store_folder.h"

namespace {
constexpr DISPID kItemCollection = 0x11;
constexpr DISPID kSubFolderCollection = 0x12;
constexpr DISPID kFullPath = 0x60040001;
constexpr DISPID kItemClass = 7;
constexpr DISPID kName = 0;
constexpr DISPID kCommit = 6;
} // namespace

IDispatch* CStoreFolder::GetItemCollection() const {
    return InvokeWithRetry<IDispatch*>(kItemCollection, DISPATCH_PROPERTYGET, VT_DISPATCH);
}

IDispatch* CStoreFolder::GetSubFolderCollection() const {
    return InvokeWithRetry<IDispatch*>(kSubFolderCollection, DISPATCH_PROPERTYGET, VT_DISPATCH);
}

QString CStoreFolder::GetFullPath() const {
    return InvokeWithRetry<QString>(kFullPath, DISPATCH_PROPERTYGET, VT_BSTR);
}

QString CStoreFolder::GetItemClass() const {
    return InvokeWithRetry<QString>(kItemClass, DISPATCH_PROPERTYGET, VT_BSTR);
}

QString CStoreFolder::GetName() const {
    return InvokeWithRetry<QString>(kName, DISPATCH_PROPERTYGET, VT_BSTR);
}

void CStoreFolder::Commit() const {
    // Once, and a failure reaches the caller: the scan that copied or moved into this folder
    // must stop rather than carry on as if the folder were saved.
    InvokeHelper(kCommit, DISPATCH_METHOD, VT_EMPTY, nullptr);
}
