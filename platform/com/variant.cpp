/*
 * Implements the value type's lifetime and its conversions. Copy construction and copy assignment
 * go through copyFrom, moves through moveFrom, and clear is the only place an owned object
 * reference is released. A value holds an object either owned, with one reference of its own that
 * clear releases, or lent (m_lent set), which it never releases. Copies own their object, while
 * moves carry the lent mark across. VariantChangeType reads its source through the public
 * accessors and builds the target with the from and attach factories.
 */
#include "platform/com/variant.h"

#include "platform/com/unknown.h"

#include <cmath>
#include <limits>

VARIANT::VARIANT(const VARIANT& other) {
    copyFrom(other);
}

VARIANT::VARIANT(VARIANT&& other) noexcept {
    moveFrom(other);
}

// Copying into a temporary before clearing takes the new reference before the old one is released.
// If both values hold the same object, releasing first could drop its count to zero and delete it.
VARIANT& VARIANT::operator=(const VARIANT& other) {
    if (this != &other) {
        VARIANT copy(other);
        clear();
        moveFrom(copy);
    }
    return *this;
}

// The self-move guard matters because clear would otherwise empty the value before moveFrom reads
// it.
VARIANT& VARIANT::operator=(VARIANT&& other) noexcept {
    if (this != &other) {
        clear();
        moveFrom(other);
    }
    return *this;
}

VARIANT::~VARIANT() {
    clear();
}

VARIANT VARIANT::fromI4(LONG value) {
    VARIANT v;
    v.m_vt = VT_I4;
    v.m_i4 = value;
    return v;
}

VARIANT VARIANT::fromUI4(std::uint32_t value) {
    VARIANT v;
    v.m_vt = VT_UI4;
    v.m_ui4 = value;
    return v;
}

VARIANT VARIANT::fromInt(int value) {
    VARIANT v;
    v.m_vt = VT_INT;
    v.m_int = value;
    return v;
}

VARIANT VARIANT::fromBool(bool value) {
    VARIANT v;
    v.m_vt = VT_BOOL;
    v.m_bool = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

VARIANT VARIANT::fromDate(DATE value) {
    VARIANT v;
    v.m_vt = VT_DATE;
    v.m_date = value;
    return v;
}

VARIANT VARIANT::fromBstr(const QString& value) {
    VARIANT v;
    v.m_vt = VT_BSTR;
    v.m_bstr = value;
    return v;
}

VARIANT VARIANT::fromError(SCODE value) {
    VARIANT v;
    v.m_vt = VT_ERROR;
    v.m_scode = value;
    return v;
}

VARIANT VARIANT::missing() {
    return fromError(DISP_E_PARAMNOTFOUND);
}

// This AddRef is the value's own reference, balanced later by its clear. attachDispatch only
// stores the pointer.
VARIANT VARIANT::fromDispatch(IDispatch* value) {
    if (value != nullptr)
        value->AddRef();
    return attachDispatch(value);
}

VARIANT VARIANT::attachDispatch(IDispatch* value) {
    VARIANT v;
    v.m_vt = VT_DISPATCH;
    v.m_dispatch = value;
    return v;
}

VARIANT VARIANT::attachUnknown(IUnknown* value) {
    VARIANT v;
    v.m_vt = VT_UNKNOWN;
    v.m_unknown = value;
    return v;
}

// With m_lent set, neither clear nor the destructor releases the object, so the lender must keep
// it alive while this value exists.
VARIANT VARIANT::lendDispatch(IDispatch* value) {
    VARIANT v = attachDispatch(value);
    v.m_lent = true;
    return v;
}

// copyScalars takes no reference. The lent mark is set only for object types, so for a number or
// text the result is a plain copy.
VARIANT VARIANT::lent() const {
    VARIANT v;
    v.copyScalars(*this);
    v.m_lent = m_vt == VT_DISPATCH || m_vt == VT_UNKNOWN;
    return v;
}

// A lent value holds no reference of its own, so it adds one first and the caller receives a
// reference it must release. Emptying the value keeps its clear from releasing it a second time.
IDispatch* VARIANT::detachDispatch() {
    if (m_vt != VT_DISPATCH)
        return nullptr;
    IDispatch* value = m_dispatch;
    if (m_lent && value != nullptr)
        value->AddRef();
    m_dispatch = nullptr;
    m_lent = false;
    m_vt = VT_EMPTY;
    return value;
}

IUnknown* VARIANT::detachUnknown() {
    if (m_vt != VT_UNKNOWN)
        return nullptr;
    IUnknown* value = m_unknown;
    if (m_lent && value != nullptr)
        value->AddRef();
    m_unknown = nullptr;
    m_lent = false;
    m_vt = VT_EMPTY;
    return value;
}

// Only an owned, non-null object of the current type is released; a pointer left in the other
// object field is not. Every field is then reset to match a default-constructed value.
void VARIANT::clear() {
    if (m_vt == VT_DISPATCH && m_dispatch != nullptr && !m_lent)
        m_dispatch->Release();
    if (m_vt == VT_UNKNOWN && m_unknown != nullptr && !m_lent)
        m_unknown->Release();
    m_vt = VT_EMPTY;
    m_i4 = 0;
    m_ui4 = 0;
    m_int = 0;
    m_bool = VARIANT_FALSE;
    m_date = 0.0;
    m_bstr.clear();
    m_scode = S_OK;
    m_dispatch = nullptr;
    m_unknown = nullptr;
    m_lent = false;
}

// The source's lent mark is not carried over: the copy takes its own reference and releases it on
// clear.
void VARIANT::copyFrom(const VARIANT& other) {
    copyScalars(other);
    m_lent = false;
    if (m_vt == VT_DISPATCH && m_dispatch != nullptr)
        m_dispatch->AddRef();
    if (m_vt == VT_UNKNOWN && m_unknown != nullptr)
        m_unknown->AddRef();
}

void VARIANT::copyScalars(const VARIANT& other) {
    m_vt = other.m_vt;
    m_i4 = other.m_i4;
    m_ui4 = other.m_ui4;
    m_int = other.m_int;
    m_bool = other.m_bool;
    m_date = other.m_date;
    m_bstr = other.m_bstr;
    m_scode = other.m_scode;
    m_dispatch = other.m_dispatch;
    m_unknown = other.m_unknown;
}

// The source keeps its numeric fields but loses its type, pointers and lent mark, so its clear or
// destructor releases nothing.
void VARIANT::moveFrom(VARIANT& other) noexcept {
    m_vt = other.m_vt;
    m_i4 = other.m_i4;
    m_ui4 = other.m_ui4;
    m_int = other.m_int;
    m_bool = other.m_bool;
    m_date = other.m_date;
    m_bstr = std::move(other.m_bstr);
    m_scode = other.m_scode;
    m_dispatch = other.m_dispatch;
    m_unknown = other.m_unknown;
    m_lent = other.m_lent;
    other.m_vt = VT_EMPTY;
    other.m_dispatch = nullptr;
    other.m_unknown = nullptr;
    other.m_lent = false;
}

namespace {

// The numeric value of a scalar variant, when it has one.
bool numericValue(const VARIANT& v, double& out) {
    switch (v.vt()) {
    case VT_EMPTY:
        out = 0;
        return true;
    case VT_I4:
        out = v.lVal();
        return true;
    case VT_UI4:
        out = v.ulVal();
        return true;
    case VT_INT:
        out = v.intVal();
        return true;
    case VT_BOOL:
        out = v.boolVal();
        return true;
    case VT_DATE:
        out = v.date();
        return true;
    case VT_BSTR: {
        bool ok = false;
        // Text counts as a number only when the whole trimmed text parses as a double: " 12.5 "
        // gives 12.5, while "12a" fails.
        out = v.bstrVal().trimmed().toDouble(&ok);
        return ok;
    }
    default:
        return false;
    }
}

// NaN and infinities never fit.
bool fitsIn(double value, double low, double high) {
    return std::isfinite(value) && value >= low && value <= high;
}

} // namespace

// The target is cleared first, so every failing return leaves it empty. A source already of the
// requested type is copied unchanged, adding a reference for an object.
HRESULT VariantChangeType(VARIANT& target, const VARIANT& source, VARTYPE type) {
    target.clear();
    if (source.vt() == type) {
        target = source;
        return S_OK;
    }
    double number = 0;
    switch (type) {
    // Converting to VT_EMPTY succeeds for any source and leaves the target empty.
    case VT_EMPTY:
        return S_OK;
    case VT_I4:
    case VT_INT:
        if (!numericValue(source, number))
            return DISP_E_TYPEMISMATCH;
        // The range is checked on the rounded value. For example, 2147483647.4 rounds to
        // 2147483647 and fits, while 2147483647.5 rounds to 2147483648 and gives DISP_E_OVERFLOW.
        // Halves round away from zero, so -2.5 gives -3.
        if (!fitsIn(std::round(number), std::numeric_limits<LONG>::min(),
                    std::numeric_limits<LONG>::max()))
            return DISP_E_OVERFLOW;
        target = type == VT_I4 ? VARIANT::fromI4(static_cast<LONG>(std::lround(number)))
                               : VARIANT::fromInt(static_cast<int>(std::lround(number)));
        return S_OK;
    case VT_UI4:
        if (!numericValue(source, number))
            return DISP_E_TYPEMISMATCH;
        // -0.4 rounds to -0, which passes the lower bound and yields 0, while -0.5 rounds to -1
        // and overflows. llround returns long long, which is wide enough for the whole unsigned
        // 32-bit range.
        if (!fitsIn(std::round(number), 0, std::numeric_limits<std::uint32_t>::max()))
            return DISP_E_OVERFLOW;
        target = VARIANT::fromUI4(static_cast<std::uint32_t>(std::llround(number)));
        return S_OK;
    case VT_BOOL:
        if (!numericValue(source, number))
            return DISP_E_TYPEMISMATCH;
        // Any nonzero number gives true, including the text "0.1", and an empty value gives false.
        target = VARIANT::fromBool(number != 0);
        return S_OK;
    case VT_DATE:
        // Text is refused even though numericValue could parse it. Other numbers become day counts
        // as they stand, so VT_I4 2 gives DATE 2.0.
        if (source.vt() == VT_BSTR || !numericValue(source, number))
            return DISP_E_TYPEMISMATCH;
        target = VARIANT::fromDate(number);
        return S_OK;
    // Numbers are formatted by QString::number. A date, an error or an object given as the source
    // yields DISP_E_TYPEMISMATCH.
    case VT_BSTR:
        switch (source.vt()) {
        case VT_EMPTY:
            target = VARIANT::fromBstr(QString());
            return S_OK;
        case VT_I4:
            target = VARIANT::fromBstr(QString::number(source.lVal()));
            return S_OK;
        case VT_UI4:
            target = VARIANT::fromBstr(QString::number(source.ulVal()));
            return S_OK;
        case VT_INT:
            target = VARIANT::fromBstr(QString::number(source.intVal()));
            return S_OK;
        case VT_BOOL:
            target = VARIANT::fromBstr(source.boolVal() ? QStringLiteral("True")
                                                        : QStringLiteral("False"));
            return S_OK;
        default:
            return DISP_E_TYPEMISMATCH;
        }
    case VT_DISPATCH:
        // Only an unknown converts to a dispatch, since a dispatch source was already copied
        // above. A null unknown gives a null dispatch with S_OK.
        if (source.vt() == VT_UNKNOWN) {
            if (source.punkVal() == nullptr) {
                target = VARIANT::attachDispatch(nullptr);
                return S_OK;
            }
            void* object = nullptr;
            const HRESULT hr = source.punkVal()->QueryInterface(IID_IDispatch, &object);
            if (FAILED(hr))
                return DISP_E_TYPEMISMATCH;
            // The reference QueryInterface added is taken over by the target.
            target = VARIANT::attachDispatch(static_cast<IDispatch*>(object));
            return S_OK;
        }
        return DISP_E_TYPEMISMATCH;
    case VT_UNKNOWN:
        if (source.vt() == VT_DISPATCH) {
            // The dispatch pointer serves as the unknown directly, without a QueryInterface; the
            // AddRef gives the target its own reference.
            IUnknown* unknown = source.pdispVal();
            if (unknown != nullptr)
                unknown->AddRef();
            target = VARIANT::attachUnknown(unknown);
            return S_OK;
        }
        return DISP_E_TYPEMISMATCH;
    // Any other target type gives DISP_E_BADVARTYPE, which is distinct from a type mismatch.
    default:
        return DISP_E_BADVARTYPE;
    }
}
