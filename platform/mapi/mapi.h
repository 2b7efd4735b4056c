#pragma once
// The part of the message-property interface that the program reads: one property of one
// message, with the real MAPI numbers so that tags and codes mean what they mean elsewhere.

#include "platform/com/unknown.h"

#include <cstddef>

// Property types and tags.
inline constexpr ULONG PT_ERROR = 0x000A;
inline constexpr ULONG PT_STRING8 = 0x001E;
inline constexpr ULONG PT_UNICODE = 0x001F;

constexpr ULONG PROP_TYPE(ULONG tag) {
    return tag & 0xFFFFu;
}
constexpr ULONG PROP_ID(ULONG tag) {
    return tag >> 16;
}
constexpr ULONG PROP_TAG(ULONG type, ULONG id) {
    return (id << 16) | type;
}

inline constexpr ULONG PR_TRANSPORT_MESSAGE_HEADERS_W = 0x007D001F;
inline constexpr ULONG PR_TRANSPORT_MESSAGE_HEADERS_A = 0x007D001E;

// Flags and codes.
inline constexpr ULONG MAPI_UNICODE = 0x80000000;
inline constexpr HRESULT MAPI_W_ERRORS_RETURNED = MakeHresult(0x00040380);
inline constexpr HRESULT MAPI_E_NOT_FOUND = MakeHresult(0x8004010F);
inline constexpr HRESULT MAPI_E_INVALID_PARAMETER = E_INVALIDARG;
inline constexpr HRESULT MAPI_E_NOT_ENOUGH_MEMORY = E_OUTOFMEMORY;
inline constexpr HRESULT MAPI_E_BAD_CHARWIDTH = MakeHresult(0x80040103);

inline constexpr GUID IID_IMAPIProp{0x00020303, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr GUID IID_IMessage{0x00020307, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// A counted list of property tags; callers declare room for as many tags as they ask for.
struct SPropTagArray {
    ULONG cValues;
    ULONG aulPropTag[1];
};

// One property value. Texts of PT_UNICODE are UTF-16 and zero-terminated.
union PropValueUnion {
    char16_t* lpszW;
    char* lpszA;
    SCODE err;
    LONG l;
};

struct SPropValue {
    ULONG ulPropTag;
    ULONG dwAlignPad;
    PropValueUnion Value;
};

struct IMAPIProp : IUnknown {
    // Reads the properties named in `tags`. `count` receives the number of values and `props`
    // an array allocated with MAPIAllocateBuffer, which the caller frees with MAPIFreeBuffer.
    // A property the object does not have comes back as PT_ERROR, and the call then returns
    // MAPI_W_ERRORS_RETURNED.
    virtual HRESULT GetProps(const SPropTagArray* tags, ULONG flags, ULONG* count,
                             SPropValue** props) = 0;

protected:
    ~IMAPIProp() = default;
};

struct IMessage : IMAPIProp {
protected:
    ~IMessage() = default;
};

// The MAPI allocator: a buffer and the further blocks linked to it are freed together.
HRESULT MAPIAllocateBuffer(ULONG size, void** buffer);
HRESULT MAPIAllocateMore(ULONG size, void* parent, void** buffer);
ULONG MAPIFreeBuffer(void* buffer);
