/*
 * Declares the GUID value type with field-wise equality and ordering, the identifier aliases that
 * share it and the well-known interface identifiers.
 */
#pragma once
// Globally unique identifiers: class and interface identities.

#include "platform/com/com_types.h"

#include <QString>
#include <array>
#include <optional>

struct GUID {
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::array<std::uint8_t, 8> Data4{};

    friend bool operator==(const GUID&, const GUID&) = default;
    // The defaulted ordering compares Data1, Data2, Data3 and then the Data4 bytes, which lets
    // GUID key the class registry's std::map.
    friend auto operator<=>(const GUID&, const GUID&) = default;

    // "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}", upper-case hex.
    QString toString() const;
    // Reads the braced form; anything else gives no value.
    static std::optional<GUID> fromString(const QString& text);
};

using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

inline constexpr GUID IID_NULL{};
inline constexpr GUID IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr GUID IID_IDispatch{0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr GUID IID_IRunnableObject{
    0x00000126, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
