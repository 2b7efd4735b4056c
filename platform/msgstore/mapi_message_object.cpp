/*
 * Answers property reads on a MAPI message with one possible value, the wide-text transport
 * headers given at construction. GetProps builds the value array in one MAPIAllocateBuffer block
 * and links each string to it with MAPIAllocateMore, so the caller frees the whole result with one
 * MAPIFreeBuffer. Any tag it cannot fill comes back as a PT_ERROR entry.
 */
#include "platform/msgstore/mapi_message_object.h"

#include <cstring>

// The same IMessage pointer serves IUnknown, IMAPIProp and IMessage, and each success adds a
// reference.
HRESULT MapiMessageObject::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IMAPIProp || iid == IID_IMessage) {
        *object = static_cast<IMessage*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

// The object deletes itself when the count reaches zero, which is why its destructor is private.
ULONG MapiMessageObject::Release() {
    const ULONG left = m_refs.release();
    if (left == 0)
        delete this;
    return left;
}

HRESULT MapiMessageObject::GetProps(const SPropTagArray* tags, ULONG flags, ULONG* count,
                                    SPropValue** props) {
    if (tags == nullptr || count == nullptr || props == nullptr || tags->cValues == 0)
        return MAPI_E_INVALID_PARAMETER;
    *count = 0;
    *props = nullptr;
    void* buffer = nullptr;
    if (const HRESULT hr = MAPIAllocateBuffer(tags->cValues * sizeof(SPropValue), &buffer);
        FAILED(hr))
        return hr;
    auto* values = static_cast<SPropValue*>(buffer);
    bool missing = false;
    for (ULONG i = 0; i < tags->cValues; ++i) {
        const ULONG tag = tags->aulPropTag[i];
        // A headers tag asked for without MAPI_UNICODE in flags is not filled and becomes an error
        // entry.
        const bool wide = PROP_TYPE(tag) == PT_UNICODE && (flags & MAPI_UNICODE) != 0;
        if (!wide || !fillValue(values[i], tag, buffer)) {
            // The entry keeps the property id, and the array is still returned, with
            // MAPI_W_ERRORS_RETURNED.
            values[i] = SPropValue{PROP_TAG(PT_ERROR, PROP_ID(tag)), 0, {}};
            values[i].Value.err = MAPI_E_NOT_FOUND;
            missing = true;
        }
    }
    *count = tags->cValues;
    *props = values;
    return missing ? MAPI_W_ERRORS_RETURNED : S_OK;
}

bool MapiMessageObject::fillValue(SPropValue& value, ULONG tag, void* buffer) const {
    if (tag != PR_TRANSPORT_MESSAGE_HEADERS_W || !m_headers)
        return false;
    // The count includes the terminating null that utf16() provides: 10 characters copy 11 units,
    // 22 bytes.
    const auto units = static_cast<ULONG>(m_headers->size() + 1);
    void* text = nullptr;
    if (FAILED(MAPIAllocateMore(units * sizeof(char16_t), buffer, &text)))
        return false;
    std::memcpy(text, m_headers->utf16(), units * sizeof(char16_t));
    value = SPropValue{tag, 0, {}};
    value.Value.lpszW = static_cast<char16_t*>(text);
    return true;
}
