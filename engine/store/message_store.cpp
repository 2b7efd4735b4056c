/*
 * Reads a store's name, top folder and file format and renames it, each by one retried call whose
 * failure gives empty text, null or 0.
 */
#include "engine/store/message_store.h"

namespace {
constexpr DISPID kDisplayName = 0xA;
constexpr DISPID kTopFolder = 0x68;
constexpr DISPID kFileFormat = 0x65;
} // namespace

QString CMessageStore::GetDisplayName() const {
    return InvokeWithRetry<QString>(kDisplayName, DISPATCH_PROPERTYGET, VT_BSTR);
}

IDispatch* CMessageStore::GetTopFolder() const {
    return InvokeWithRetry<IDispatch*>(kTopFolder, DISPATCH_PROPERTYGET, VT_DISPATCH);
}

LONG CMessageStore::GetFileFormat() const {
    return InvokeWithRetry<LONG>(kFileFormat, DISPATCH_PROPERTYGET, VT_I4);
}

// Reuses the name's dispatch id as a property put; a failure shows only in the failure record.
void CMessageStore::SetDisplayName(const QString& name) const {
    InvokeWithRetry<void>(kDisplayName, DISPATCH_PROPERTYPUT, VT_EMPTY,
                          CallArgs(VARIANT::fromBstr(name)));
}
