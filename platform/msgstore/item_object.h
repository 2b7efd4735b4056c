#pragma once
// One item. Property writes, and a new item made in a collection, stay in memory until
// Commit writes them in one transaction: for a saved item, the columns it changed and no
// others. A copy carries every value it does not change as the source's file holds it (see
// StoredItemValues). Remove, move and copy into a folder are each one transaction of their
// own. An item's whole row, texts included, is read in one statement with its number of
// attachments when it is fetched: a scan asks each item for several of its values, and a
// statement costs more than the columns it reads. Attachments themselves are read only when
// the item is copied or moved.

#include "platform/msgstore/automation_object.h"
#include "platform/msgstore/store_context.h"

#include <optional>

class ItemObject : public AutomationObject<ItemObject> {
public:
    static constexpr DISPID kSubject = 0;
    static constexpr DISPID kBody = 0xB;
    static constexpr DISPID kExpiryTime = 0x15;
    static constexpr DISPID kFlagState = 0x17;
    static constexpr DISPID kMessageClass = 0x1E;
    static constexpr DISPID kReceivedTime = 0x29;
    static constexpr DISPID kSenderEmail = 0x32;
    static constexpr DISPID kSenderName = 0x34;
    static constexpr DISPID kRemove = 0x37;
    static constexpr DISPID kUnread = 0x38;
    static constexpr DISPID kSentTime = 0x39;
    static constexpr DISPID kReceiverNames = 0x40;
    static constexpr DISPID kSent = 0x41;
    static constexpr DISPID kMoveInto = 0x44;
    static constexpr DISPID kAttachments = 0x49;
    static constexpr DISPID kCopyInto = 5;
    static constexpr DISPID kCommit = 6;
    static constexpr DISPID kMapiMessage = 0x7D7;
    static constexpr DISPID kEntryId = 0x2A;
    static constexpr LONG kRemoveToDeletedItems = 1;
    static constexpr LONG kRemovePermanently = 2;
    static std::span<const DispatchMember<ItemObject>> members();

    // A saved item, with its values (and those the record does not hold exactly) and its number
    // of attachments when the caller has already read them.
    ItemObject(StoreContextPtr store, qint64 itemId, qint64 folderId,
               std::optional<ItemRecord> summary = std::nullopt,
               std::optional<int> attachmentCount = std::nullopt, StoredItemValues stored = {});
    // A new, unsaved item of a class in a folder.
    ItemObject(StoreContextPtr store, qint64 folderId, const QString& messageClass);

private:
    template <auto Field> VARIANT getText(const CallArgs& args);
    template <auto Field, ItemColumn Column> VARIANT setText(const CallArgs& args);
    template <auto Field> VARIANT getDate(const CallArgs& args);
    template <auto Field, ItemColumn Column> VARIANT setDate(const CallArgs& args);
    template <auto Field> VARIANT getBool(const CallArgs& args);
    template <auto Field, ItemColumn Column> VARIANT setBool(const CallArgs& args);
    VARIANT getBody(const CallArgs& args);
    VARIANT getFlagState(const CallArgs& args);
    VARIANT setFlagState(const CallArgs& args);
    VARIANT attachments(const CallArgs& args);
    VARIANT mapiMessage(const CallArgs& args);
    VARIANT entryId(const CallArgs& args);
    VARIANT copyInto(const CallArgs& args);
    VARIANT moveInto(const CallArgs& args);
    VARIANT remove(const CallArgs& args);
    VARIANT commit(const CallArgs& args);

    StoreDatabase& database() const;
    bool isSaved() const { return m_itemId != 0; }
    // The values as they stand, pending writes included.
    ItemRecord& values();
    const QString& body();
    const std::optional<QString>& headers();
    std::vector<StoredAttachment> currentAttachments();
    // Sets a value, to be written at Commit.
    template <auto Field, typename T> void put(ItemColumn column, T value);
    // Takes every value and attachment of another item, to be saved at Commit.
    void takeCopyOf(ItemRecord values, StoredItemValues stored,
                    std::vector<StoredAttachment> attachments);

    StoreContextPtr m_store;
    qint64 m_itemId = 0;
    qint64 m_folderId = 0;
    bool m_removed = false;
    std::optional<ItemRecord> m_values;
    std::optional<int> m_attachmentCount; // as saved
    // The columns Commit writes.
    ItemColumns m_changed;
    // The values that m_values does not hold exactly, as stored: read with the item or carried
    // by a copy. Written as they are, and carried on by copies of this item.
    StoredItemValues m_stored;
    std::optional<std::vector<StoredAttachment>> m_pendingAttachments;
};

class AttachmentCollectionObject : public AutomationObject<AttachmentCollectionObject> {
public:
    static constexpr DISPID kCount = 0x50;
    static std::span<const DispatchMember<AttachmentCollectionObject>> members();

    explicit AttachmentCollectionObject(int count) : m_count(count) {}

private:
    VARIANT count(const CallArgs& args);

    int m_count;
};
