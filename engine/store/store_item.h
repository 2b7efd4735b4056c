#pragma once
// One item of a folder (message, contact, task, appointment, note or journal entry).

#include "engine/store/store_object.h"

class CStoreItem : public CStoreObject {
public:
    using CStoreObject::CStoreObject;

    // The date the date filter tests (receiving time).
    DATE GetFilterDate() const;
    QString GetMessageClass() const;
    // What names the item in its store: the same text however often a folder lists it, and
    // different for every other item of the store. Empty for an item not saved yet.
    QString GetEntryId() const;
    QString GetText() const;
    QString GetSubject() const;
    QString GetSenderEmail() const;
    QString GetSenderName() const;
    QString GetReceiverName() const;
    DATE GetSendingTime() const;
    // Wrap with CAttachmentCollection.
    IDispatch* GetAttachmentCollection() const;
    // The underlying message object; the caller owns the reference and queries it for IMessage.
    IUnknown* GetMapiMessage() const;
    // `target`: VARIANT::fromDispatch(folder or new item's m_lpDispatch), which holds a
    // reference of its own while the call runs.
    void CopyInto(const VARIANT& target) const;
    // The same call onto a folder, keeping what it gives back: the copy saved in that folder
    // (wrap with CStoreItem), or null.
    IDispatch* CopyIntoFolder(const VARIANT& targetFolder) const;
    // `targetFolder` is lent for the call. The object result is the moved item; wrap with
    // CStoreItem.
    IDispatch* MoveInto(IDispatch* targetFolder) const;
    // `mode`: VARIANT::fromInt(2) deletes permanently, VARIANT::fromInt(1) moves to the
    // deleted-items folder (VT_INT).
    void Remove(const VARIANT& mode) const;
    void SetExpiryDate(DATE expiry) const;
    void SetFlagState(LONG state) const;
    void Commit() const;
    // The two Boolean states a copy carries over ("unread" and "sent").
    BOOL GetCopiedFlagA() const;
    void SetCopiedFlagA(BOOL value) const;
    BOOL GetCopiedFlagB() const;
    void SetCopiedFlagB(BOOL value) const;
};
