/*
 * CheckCall validates one call's flags and arguments against a member's argument specs and gathers
 * them first to last into CallArgs. ReportStoreError turns a store failure into DISP_E_EXCEPTION
 * carrying its texts. CallArgs holds pointers into the call's DISPPARAMS, so it is usable only
 * while those live.
 */
#include "platform/msgstore/automation_object.h"

const VARIANT& CallArgs::at(std::size_t index) const {
    // An index past the end reads as the missing value, so a trailing argument left out looks the
    // same to given and textOr as one passed as missing.
    static const VARIANT missing = VARIANT::missing();
    return index < m_values.size() ? *m_values[index] : missing;
}

QString CallArgs::textOr(std::size_t index, const QString& fallback) const {
    return given(index) && at(index).vt() == VT_BSTR ? text(index) : fallback;
}

HRESULT CheckCall(WORD memberKind, const std::vector<ArgTypes>& specs, DISPPARAMS* params,
                  CallArgs& args) {
    const std::size_t count = params == nullptr ? 0 : params->rgvarg.size();
    // required is one past the last spec without kMissingAllowed. For specs {kText, kOptionalText,
    // kText, kOptionalNumber}, it is 3, and 3 or 4 arguments pass.
    std::size_t required = 0;
    for (std::size_t i = 0; i < specs.size(); ++i)
        if ((specs[i] & kMissingAllowed) == 0)
            required = i + 1;
    if (count < required || count > specs.size())
        return DISP_E_BADPARAMCOUNT;
    if (memberKind == DISPATCH_PROPERTYPUT &&
        (params->rgdispidNamedArgs.size() != 1 ||
         params->rgdispidNamedArgs.front() != DISPID_PROPERTYPUT))
        return DISP_E_PARAMNOTFOUND;
    for (std::size_t i = 0; i < count; ++i) {
        // Positional arguments stand last-first.
        const VARIANT& value = params->rgvarg[count - 1 - i];
        // The missing value passes only where kMissingAllowed is set; any other value needs its
        // type's bit. For example, VT_I4 passes kOptionalNumber while VT_BSTR fails it.
        const bool accepted = value.isMissing() ? (specs[i] & kMissingAllowed) != 0
                                                : (specs[i] & argType(value.vt())) != 0;
        if (!accepted)
            return DISP_E_TYPEMISMATCH;
        args.add(&value);
    }
    return S_OK;
}

HRESULT ReportStoreError(const StoreError& error, EXCEPINFO* exception) {
    if (exception != nullptr) {
        // wCode is left 0, so scode carries the failure.
        exception->wCode = 0;
        exception->scode = E_FAIL;
        exception->bstrSource = QStringLiteral("Velmora Tessarine message store");
        exception->bstrDescription = error.message();
    }
    return DISP_E_EXCEPTION;
}
