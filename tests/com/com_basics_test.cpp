// Status codes and class identifiers.

#include "platform/com/class_registry.h"
#include "platform/com/com_types.h"
#include "platform/com/guid.h"
#include "tests/common/qstring_printer.h"

#include <gtest/gtest.h>

namespace {

TEST(StatusCodes, CarryTheirWellKnownValues) {
    const struct {
        HRESULT code;
        std::uint32_t value;
    } cases[] = {
        {S_OK, 0},
        {E_FAIL, 0x80004005},
        {E_INVALIDARG, 0x80070057},
        {E_NOINTERFACE, 0x80004002},
        {DISP_E_EXCEPTION, 0x80020009},
        {DISP_E_PARAMNOTFOUND, 0x80020004},
        {DISP_E_MEMBERNOTFOUND, 0x80020003},
        {DISP_E_TYPEMISMATCH, 0x80020005},
        {CO_E_NOTINITIALIZED, 0x800401F0},
        {REGDB_E_CLASSNOTREG, 0x80040154},
        {CO_E_CLASSSTRING, 0x800401F3},
    };
    for (const auto& c : cases) {
        // HRESULT is signed, so codes are compared as unsigned 32-bit patterns against the
        // published hex values.
        EXPECT_EQ(static_cast<std::uint32_t>(c.code), c.value);
        // Every nonzero code listed has its top bit set, so FAILED must be true exactly for the
        // nonzero ones.
        EXPECT_EQ(FAILED(c.code), c.value != 0);
    }
    EXPECT_EQ(CLSCTX_ALL, 0x17u);
    EXPECT_EQ(DISPID_PROPERTYPUT, -3);
    EXPECT_EQ(VT_INT, 22);
    EXPECT_EQ(VT_UI4, 19);
}

TEST(Guid, ReadsTheBracedFormInAnyCaseAndWritesUpperCase) {
    // Lower-case hex digits are accepted on input.
    const auto guid = GUID::fromString(QStringLiteral("{00020400-0000-0000-c000-000000000046}"));
    ASSERT_TRUE(guid.has_value());
    EXPECT_EQ(*guid, IID_IDispatch);
    // Output always uses upper-case hex, so a lower-case input does not round-trip textually.
    EXPECT_EQ(guid->toString(), QStringLiteral("{00020400-0000-0000-C000-000000000046}"));

    // Each field has its top bit set, so the round trip covers sign extension and truncation in
    // every part of the GUID.
    const GUID odd{0xDEADBEEF, 0x0102, 0xA0B0, {0xFF, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD}};
    EXPECT_EQ(GUID::fromString(odd.toString()), odd);
}

TEST(Guid, RefusesEverythingButTheBracedForm) {
    const char* bad[] = {
        "00020400-0000-0000-C000-000000000046",    // no braces
        "{00020400-0000-0000-C000-00000000004}",   // short
        "{00020400-0000-0000-C000-0000000000466}", // long
        "{00020400-0000-0000-C000-00000000004G}",  // not hex
        "{00020400-0000-0000C000-000000000046}",   // missing dash
        " {00020400-0000-0000-C000-000000000046}", // leading space
        "",
    };
    // Each bad string must fail both through GUID::fromString and through CLSIDFromString. The
    // latter also resets the preset CLSID to IID_NULL.
    for (const char* text : bad) {
        EXPECT_FALSE(GUID::fromString(QString::fromLatin1(text)).has_value()) << text;
        CLSID clsid = IID_IDispatch;
        EXPECT_EQ(CLSIDFromString(QString::fromLatin1(text), &clsid), CO_E_CLASSSTRING) << text;
        EXPECT_EQ(clsid, IID_NULL);
    }
}

} // namespace
