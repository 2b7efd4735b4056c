#pragma once
// The duplicate key of an item: the MD5 digest of a key text made of the values of the
// comparison criteria that the user ticked, in a fixed order, each after its length.
// Two items are duplicates exactly when their keys are equal. An item whose ticked values are
// all empty has no key: there is nothing in it to compare, so it repeats no other item.

#include "engine/md5_digest.h"
#include "platform/com/com_types.h"

#include <QString>
#include <array>
#include <initializer_list>
#include <optional>

class CStoreItem;

// The comparison criteria in key order.
enum class KeyCriterion {
    CriterionText = 1,
    CriterionSubject,
    CriterionSenderEmail,
    CriterionSenderName,
    CriterionReceiverName,
    CriterionInternetHeader,
    CriterionSendingDate,
    CriterionAttachmentFiles,
};
inline constexpr int KeyCriterionCount = 8;

// 32 uppercase hexadecimal digits; compared as exact strings.
using DuplicateKey = QString;

// Which criteria enter the key text.
class KeyCriteria {
public:
    KeyCriteria() = default;
    KeyCriteria(std::initializer_list<KeyCriterion> selected);
    // The criteria ticked in the run settings now: each whose flag equals 1.
    static KeyCriteria FromRunSettings();

    bool IsSelected(KeyCriterion criterion) const { return m_selected[Slot(criterion)]; }
    void Select(KeyCriterion criterion, bool selected = true) {
        m_selected[Slot(criterion)] = selected;
    }

private:
    static std::size_t Slot(KeyCriterion criterion) {
        return static_cast<std::size_t>(criterion) - 1;
    }
    std::array<bool, KeyCriterionCount> m_selected{};
};

// The key text of an item: the selected criteria's values read from the item now, in
// criterion order, each unchanged (the sending date as its English date text, the attachment
// count only when above 0) and each preceded by its length in UTF-16 units and a colon. A
// value that cannot be read counts as its zero value. Nothing when every selected value is
// empty (and when no criterion is selected).
std::optional<QString> BuildKeyText(const CStoreItem& item, const KeyCriteria& criteria);

// The item's key, with the criteria ticked in the run settings; nothing when the item has
// nothing to compare.
std::optional<DuplicateKey> MakeDuplicateKey(const CStoreItem& item);

// "%A, %B %d, %Y" of a sending time in the C locale, "Invalid DateTime" outside the years
// 100 to 9999. The time of day does not show.
QString SendingDateText(DATE sendingTime);

// The item's Internet transport header text; empty when the item has no message object, the
// object is no message, the property read fails or the header is missing.
QString ReadInternetHeader(const CStoreItem& item);
