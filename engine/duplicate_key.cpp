/*
 * Builds an item's duplicate key. FromRunSettings reads which criteria are ticked. BuildKeyText
 * reads those values from the item in a fixed order into one length-prefixed text.
 * MakeDuplicateKey hands that text to CMd5Digest::DigestText. The helpers read the values that
 * need more than one getter, and the Internet header goes through MAPI, with its interfaces and
 * buffer released by the deleters defined here.
 */
#include "engine/duplicate_key.h"

#include "app/tessarine_app.h"
#include "engine/store/attachment_collection.h"
#include "engine/store/store_item.h"
#include "platform/com/ole_date_time.h"
#include "platform/mapi/mapi.h"

#include <memory>

namespace {

// Deleter for COM interfaces, so each reference taken is released once when its holder leaves
// scope; unique_ptr never calls it for a null pointer.
struct InterfaceRelease {
    void operator()(IUnknown* object) const { object->Release(); }
};
template <typename Interface> using InterfaceRef = std::unique_ptr<Interface, InterfaceRelease>;

// Frees the array that GetProps allocated, on every return path after the read.
struct MapiBufferFree {
    void operator()(SPropValue* values) const { MAPIFreeBuffer(values); }
};

// No attachments gives the empty text rather than "0", so the count adds "0:" to the key and does
// not by itself give the key a value.
QString AttachmentCountText(const CStoreItem& item) {
    const CAttachmentCollection attachments(item.GetAttachmentCollection());
    const LONG count = attachments.GetCount();
    return count > 0 ? QString::number(count) : QString();
}

// Only exactly 1 counts as ticked; any other stored value, such as 2 or -1, leaves the criterion
// out.
bool IsFlagSet(int flag) {
    return flag == 1;
}

} // namespace

// Order and repeats in the list do not matter, since BuildKeyText fixes the key order.
KeyCriteria::KeyCriteria(std::initializer_list<KeyCriterion> selected) {
    for (const KeyCriterion criterion : selected)
        Select(criterion);
}

KeyCriteria KeyCriteria::FromRunSettings() {
    KeyCriteria criteria;
    criteria.Select(KeyCriterion::CriterionText, IsFlagSet(theApp.m_bCompareText));
    criteria.Select(KeyCriterion::CriterionSubject, IsFlagSet(theApp.m_bCompareSubject));
    criteria.Select(KeyCriterion::CriterionSenderEmail, IsFlagSet(theApp.m_bCompareSenderEmail));
    criteria.Select(KeyCriterion::CriterionSenderName, IsFlagSet(theApp.m_bCompareSenderName));
    criteria.Select(KeyCriterion::CriterionReceiverName, IsFlagSet(theApp.m_bCompareReceiverName));
    criteria.Select(KeyCriterion::CriterionInternetHeader,
                    IsFlagSet(theApp.m_bCompareInternetHeader));
    criteria.Select(KeyCriterion::CriterionSendingDate, IsFlagSet(theApp.m_bCompareSentTime));
    criteria.Select(KeyCriterion::CriterionAttachmentFiles,
                    IsFlagSet(theApp.m_bCompareAttachments));
    return criteria;
}

std::optional<QString> BuildKeyText(const CStoreItem& item, const KeyCriteria& criteria) {
    QString keyText;
    bool bAnyValue = false;
    // Each value goes in after its length and a colon, so that where one value ends and the
    // next begins is part of the text: values that split differently never give one text.
    const auto append = [&](const QString& value, bool bIsValue = true) {
        // Example: subject "ab" and sender "c" give "2:ab1:c", while subject "a" and sender "bc"
        // give "1:a2:bc"; lengths count UTF-16 units, and an empty value still adds "0:".
        keyText += QString::number(value.size());
        keyText += QLatin1Char(':');
        keyText += value;
        // Only a nonempty value passed as a real value sets this; the sending date of an unsent
        // item is written but not counted.
        bAnyValue = bAnyValue || (bIsValue && !value.isEmpty());
    };
    if (criteria.IsSelected(KeyCriterion::CriterionText))
        append(item.GetText());
    if (criteria.IsSelected(KeyCriterion::CriterionSubject))
        append(item.GetSubject());
    if (criteria.IsSelected(KeyCriterion::CriterionSenderEmail))
        append(item.GetSenderEmail());
    if (criteria.IsSelected(KeyCriterion::CriterionSenderName))
        append(item.GetSenderName());
    if (criteria.IsSelected(KeyCriterion::CriterionReceiverName))
        append(item.GetReceiverName());
    if (criteria.IsSelected(KeyCriterion::CriterionInternetHeader))
        append(ReadInternetHeader(item));
    if (criteria.IsSelected(KeyCriterion::CriterionSendingDate)) {
        // An item that was never sent (a contact, a task, a note) has the zero date. Its text
        // stays in the key, but on its own it is nothing to compare: undated items are not
        // one another's duplicates.
        const DATE sendingTime = item.GetSendingTime();
        append(SendingDateText(sendingTime), sendingTime != 0.0);
    }
    if (criteria.IsSelected(KeyCriterion::CriterionAttachmentFiles))
        append(AttachmentCountText(item));
    // Example: with subject and sending date ticked, an unsent item with an empty subject has "0:"
    // and a date text but no value, so it gets no key.
    if (!bAnyValue)
        return std::nullopt;
    return keyText;
}

std::optional<DuplicateKey> MakeDuplicateKey(const CStoreItem& item) {
    const std::optional<QString> keyText = BuildKeyText(item, KeyCriteria::FromRunSettings());
    if (!keyText)
        return std::nullopt;
    return CMd5Digest::DigestText(*keyText);
}

QString SendingDateText(DATE sendingTime) {
    COleDateTime date(sendingTime);
    date.SetStatus(COleDateTime::valid);
    return date.Format(QStringLiteral("%A, %B %d, %Y"));
}

QString ReadInternetHeader(const CStoreItem& item) {
    const InterfaceRef<IUnknown> object(item.GetMapiMessage());
    if (!object)
        return {};

    IMessage* rawMessage = nullptr;
    if (FAILED(object->QueryInterface(IID_IMessage, reinterpret_cast<void**>(&rawMessage))) ||
        rawMessage == nullptr)
        return {};
    // This holds the reference QueryInterface added, released apart from the one `object` holds.
    const InterfaceRef<IMessage> message(rawMessage);

    const SPropTagArray tags{1, {PR_TRANSPORT_MESSAGE_HEADERS_W}};
    ULONG count = 0;
    SPropValue* rawValues = nullptr;
    // A missing property can still succeed with a warning and come back under an error tag, which
    // the tag check below turns into an empty text.
    const HRESULT status = message->GetProps(&tags, MAPI_UNICODE, &count, &rawValues);
    const std::unique_ptr<SPropValue, MapiBufferFree> values(rawValues);
    if (FAILED(status) || !values || count < 1)
        return {};
    if (values->ulPropTag != PR_TRANSPORT_MESSAGE_HEADERS_W || values->Value.lpszW == nullptr)
        return {};
    return QString::fromUtf16(values->Value.lpszW);
}
