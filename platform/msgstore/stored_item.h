#pragma once
// An item's values as its file holds them. Another program may have written a text that is not
// UTF-8, a BLOB where a text belongs, a text where a date belongs or a number too large for
// its field; read into an ItemRecord such a value changes (U+FFFD, a number) and would be
// written back changed. So a change writes only the columns it changes, and the values that an
// ItemRecord does not hold exactly are kept beside it as SqliteValues, type and bytes as
// stored, to be written as they are by a copy.

#include "platform/msgstore/sqlite_handle.h"

#include <array>
#include <bitset>
#include <optional>
#include <vector>

// The columns of an item's row besides its id and folder, in the order the service writes them.
enum class ItemColumn {
    MessageClass,
    Subject,
    SenderEmail,
    SenderName,
    ReceiverNames,
    SentTime,
    ReceivedTime,
    ExpiryTime,
    FlagState,
    Unread,
    Sent,
    Body,
    TransportHeaders,
};
inline constexpr int kItemColumnCount = 13;

class ItemColumns {
public:
    static ItemColumns all() { return ItemColumns(Bits().set()); }
    ItemColumns() = default;
    bool has(ItemColumn column) const { return m_bits.test(index(column)); }
    void add(ItemColumn column) { m_bits.set(index(column)); }
    bool none() const { return m_bits.none(); }
    unsigned long bits() const { return m_bits.to_ulong(); }

private:
    using Bits = std::bitset<kItemColumnCount>;
    explicit ItemColumns(Bits bits) : m_bits(bits) {}
    static std::size_t index(ItemColumn column) { return static_cast<std::size_t>(column); }
    Bits m_bits;
};

// The values kept as stored; a column without one is written from the item's record.
class StoredItemValues {
public:
    const std::optional<SqliteValue>& at(ItemColumn column) const {
        return m_columns[static_cast<std::size_t>(column)];
    }
    std::optional<SqliteValue>& at(ItemColumn column) {
        return m_columns[static_cast<std::size_t>(column)];
    }

private:
    std::array<std::optional<SqliteValue>, kItemColumnCount> m_columns;
};

struct StoredAttachment {
    SqliteValue name;
    SqliteValue data;
};
