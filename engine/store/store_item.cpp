/*
 * Wraps one store item's properties and methods: reads of its dates, texts and entry id, writes of
 * expiry, flag and the two carried-over states, and copy, move, remove and commit. Each goes
 * through InvokeWithRetry, so none throws an automation error; a twice-failed call yields empty
 * text, date 0.0, FALSE or null and is noted in the thread's failure record.
 */
#include "engine/store/store_item.h"

namespace {
constexpr DISPID kFilterDate = 0x29;
constexpr DISPID kMessageClass = 0x1E;
constexpr DISPID kText = 0xB;
constexpr DISPID kSubject = 0;
constexpr DISPID kSenderEmail = 0x32;
constexpr DISPID kSenderName = 0x34;
constexpr DISPID kReceiverName = 0x40;
constexpr DISPID kSendingTime = 0x39;
constexpr DISPID kAttachments = 0x49;
constexpr DISPID kMapiMessage = 0x7D7;
// Shared by CopyInto and CopyIntoFolder; they differ only in whether the object result is kept.
constexpr DISPID kCopyInto = 5;
constexpr DISPID kMoveInto = 0x44;
constexpr DISPID kRemove = 0x37;
constexpr DISPID kExpiryDate = 0x15;
constexpr DISPID kFlagState = 0x17;
constexpr DISPID kCommit = 6;
constexpr DISPID kCopiedFlagA = 0x38;
constexpr DISPID kCopiedFlagB = 0x41;
constexpr DISPID kEntryId = 0x2A;
} // namespace

DATE CStoreItem::GetFilterDate() const {
    return InvokeWithRetry<DATE>(kFilterDate, DISPATCH_PROPERTYGET, VT_DATE);
}

QString CStoreItem::GetMessageClass() const {
    return InvokeWithRetry<QString>(kMessageClass, DISPATCH_PROPERTYGET, VT_BSTR);
}

// ItemIdentity::FromEntryId and CEntryIdSet treat empty text as no identity, so neither an unsaved
// item nor a failed read is ever matched to another item.
QString CStoreItem::GetEntryId() const {
    return InvokeWithRetry<QString>(kEntryId, DISPATCH_PROPERTYGET, VT_BSTR);
}

QString CStoreItem::GetText() const {
    return InvokeWithRetry<QString>(kText, DISPATCH_PROPERTYGET, VT_BSTR);
}

QString CStoreItem::GetSubject() const {
    return InvokeWithRetry<QString>(kSubject, DISPATCH_PROPERTYGET, VT_BSTR);
}

QString CStoreItem::GetSenderEmail() const {
    return InvokeWithRetry<QString>(kSenderEmail, DISPATCH_PROPERTYGET, VT_BSTR);
}

QString CStoreItem::GetSenderName() const {
    return InvokeWithRetry<QString>(kSenderName, DISPATCH_PROPERTYGET, VT_BSTR);
}

QString CStoreItem::GetReceiverName() const {
    return InvokeWithRetry<QString>(kReceiverName, DISPATCH_PROPERTYGET, VT_BSTR);
}

DATE CStoreItem::GetSendingTime() const {
    return InvokeWithRetry<DATE>(kSendingTime, DISPATCH_PROPERTYGET, VT_DATE);
}

IDispatch* CStoreItem::GetAttachmentCollection() const {
    return InvokeWithRetry<IDispatch*>(kAttachments, DISPATCH_PROPERTYGET, VT_DISPATCH);
}

IUnknown* CStoreItem::GetMapiMessage() const {
    return InvokeWithRetry<IUnknown*>(kMapiMessage, DISPATCH_PROPERTYGET, VT_UNKNOWN);
}

void CStoreItem::CopyInto(const VARIANT& target) const {
    InvokeWithRetry<void>(kCopyInto, DISPATCH_METHOD, VT_EMPTY, CallArgs(target));
}

// Asking VT_DISPATCH instead of VT_EMPTY keeps the copy the call returns; after a second failure
// it is null.
IDispatch* CStoreItem::CopyIntoFolder(const VARIANT& targetFolder) const {
    return InvokeWithRetry<IDispatch*>(kCopyInto, DISPATCH_METHOD, VT_DISPATCH,
                                       CallArgs(targetFolder));
}

IDispatch* CStoreItem::MoveInto(IDispatch* targetFolder) const {
    return InvokeWithRetry<IDispatch*>(kMoveInto, DISPATCH_METHOD, VT_DISPATCH,
                                       CallArgs(VARIANT::lendDispatch(targetFolder)));
}

// Returns nothing, so a caller learns of a failed removal only from StoreFailureCount.
void CStoreItem::Remove(const VARIANT& mode) const {
    InvokeWithRetry<void>(kRemove, DISPATCH_METHOD, VT_EMPTY, CallArgs(mode));
}

void CStoreItem::SetExpiryDate(DATE expiry) const {
    InvokeWithRetry<void>(kExpiryDate, DISPATCH_PROPERTYPUT, VT_EMPTY,
                          CallArgs(VARIANT::fromDate(expiry)));
}

void CStoreItem::SetFlagState(LONG state) const {
    InvokeWithRetry<void>(kFlagState, DISPATCH_PROPERTYPUT, VT_EMPTY,
                          CallArgs(VARIANT::fromI4(state)));
}

// Unlike CStoreFolder::Commit, which is made once and throws, an item's commit is retried and its
// failure only counted.
void CStoreItem::Commit() const {
    InvokeWithRetry<void>(kCommit, DISPATCH_METHOD, VT_EMPTY);
}

// A read that fails twice gives FALSE, which looks the same as a state that is off; the failure
// record tells them apart.
BOOL CStoreItem::GetCopiedFlagA() const {
    return InvokeWithRetry<BOOL>(kCopiedFlagA, DISPATCH_PROPERTYGET, VT_BOOL);
}

// value != FALSE turns any nonzero BOOL into true: 5 and 1 both set the state, only 0 clears it.
void CStoreItem::SetCopiedFlagA(BOOL value) const {
    InvokeWithRetry<void>(kCopiedFlagA, DISPATCH_PROPERTYPUT, VT_EMPTY,
                          CallArgs(VARIANT::fromBool(value != FALSE)));
}

BOOL CStoreItem::GetCopiedFlagB() const {
    return InvokeWithRetry<BOOL>(kCopiedFlagB, DISPATCH_PROPERTYGET, VT_BOOL);
}

void CStoreItem::SetCopiedFlagB(BOOL value) const {
    InvokeWithRetry<void>(kCopiedFlagB, DISPATCH_PROPERTYPUT, VT_EMPTY,
                          CallArgs(VARIANT::fromBool(value != FALSE)));
}
