#pragma once
// A typed value of a late-bound call. Ownership follows the automation rules: a copy adds a
// reference to an object it holds (and copies text), clearing releases it.

#include "platform/com/com_types.h"

#include <QString>

struct IUnknown;
struct IDispatch;

class VARIANT {
public:
    VARIANT() = default;
    VARIANT(const VARIANT& other);
    VARIANT(VARIANT&& other) noexcept;
    VARIANT& operator=(const VARIANT& other);
    VARIANT& operator=(VARIANT&& other) noexcept;
    ~VARIANT();

    static VARIANT fromI4(LONG value);
    static VARIANT fromUI4(std::uint32_t value);
    static VARIANT fromInt(int value);
    static VARIANT fromBool(bool value);
    static VARIANT fromDate(DATE value);
    static VARIANT fromBstr(const QString& value);
    static VARIANT fromError(SCODE value);
    // The automation missing-argument value: VT_ERROR holding DISP_E_PARAMNOTFOUND.
    static VARIANT missing();
    // Adds a reference of its own to a non-null object.
    static VARIANT fromDispatch(IDispatch* value);
    // Takes over the caller's reference.
    static VARIANT attachDispatch(IDispatch* value);
    static VARIANT attachUnknown(IUnknown* value);
    // Holds a lent pointer without a reference of its own; it is never released through
    // this value. Copies of it take their own reference as usual (so an argument list built
    // from an initializer list, which copies, no longer lends: move values in instead).
    static VARIANT lendDispatch(IDispatch* value);

    // The same value for the duration of one call: an object it holds is lent, not
    // referenced again, as a call's arguments are passed.
    VARIANT lent() const;
    bool isLent() const { return m_lent; }

    VARTYPE vt() const { return m_vt; }
    bool isMissing() const { return m_vt == VT_ERROR && m_scode == DISP_E_PARAMNOTFOUND; }

    LONG lVal() const { return m_i4; }
    std::uint32_t ulVal() const { return m_ui4; }
    int intVal() const { return m_int; }
    VARIANT_BOOL boolVal() const { return m_bool; }
    DATE date() const { return m_date; }
    const QString& bstrVal() const { return m_bstr; }
    SCODE scode() const { return m_scode; }
    IDispatch* pdispVal() const { return m_dispatch; }
    IUnknown* punkVal() const { return m_unknown; }

    // Gives up an object reference to the caller and leaves the value empty; a value of
    // another type gives null and stays as it is.
    IDispatch* detachDispatch();
    IUnknown* detachUnknown();

    void clear();

private:
    void copyFrom(const VARIANT& other);
    // Copies the value's fields without touching reference counts.
    void copyScalars(const VARIANT& other);
    void moveFrom(VARIANT& other) noexcept;

    VARTYPE m_vt = VT_EMPTY;
    LONG m_i4 = 0;
    std::uint32_t m_ui4 = 0;
    int m_int = 0;
    VARIANT_BOOL m_bool = VARIANT_FALSE;
    DATE m_date = 0.0;
    QString m_bstr;
    SCODE m_scode = S_OK;
    IDispatch* m_dispatch = nullptr;
    IUnknown* m_unknown = nullptr;
    bool m_lent = false;
};

// Converts a value to the requested type; the conversions the automation clients here rely
// on (numbers among themselves, Boolean, date, text and objects as they are). A value that
// cannot be converted gives DISP_E_TYPEMISMATCH and leaves `target` empty.
HRESULT VariantChangeType(VARIANT& target, const VARIANT& source, VARTYPE type);
