/*
 * Implements the driver's ownership of one dispatch pointer and the late-bound calls made on it.
 * m_bAutoRelease decides whether the driver ever calls Release, and attach, assignment, release
 * and destruction all honour it. Copies always AddRef and own their reference. CreateDispatch
 * resolves a name or identifier, creates and runs the object and keeps only its IDispatch.
 * InvokeHelper builds DISPPARAMS, calls Invoke, turns failures into exceptions and converts and
 * stores the result by its type.
 */
#include "platform/com/dispatch_driver.h"

#include "platform/com/class_registry.h"

COleDispatchDriver::COleDispatchDriver(IDispatch* dispatch, BOOL autoRelease)
    : m_lpDispatch(dispatch), m_bAutoRelease(autoRelease) {}

COleDispatchDriver::COleDispatchDriver(const COleDispatchDriver& other)
    : m_lpDispatch(other.m_lpDispatch), m_bAutoRelease(TRUE) {
    if (m_lpDispatch != nullptr)
        m_lpDispatch->AddRef();
}

COleDispatchDriver& COleDispatchDriver::operator=(const COleDispatchDriver& other) {
    if (this == &other)
        return *this;
    IDispatch* kept = m_lpDispatch;
    // The new pointer is taken and AddRef'd before the old one is released. Assigning a driver
    // that shares the same object therefore never drops its count to zero in between.
    m_lpDispatch = other.m_lpDispatch;
    if (m_lpDispatch != nullptr)
        m_lpDispatch->AddRef();
    if (kept != nullptr && m_bAutoRelease)
        kept->Release();
    m_bAutoRelease = TRUE;
    return *this;
}

COleDispatchDriver::~COleDispatchDriver() {
    ReleaseDispatch();
}

void COleDispatchDriver::AttachDispatch(IDispatch* dispatch, BOOL autoRelease) {
    ReleaseDispatch();
    m_lpDispatch = dispatch;
    m_bAutoRelease = autoRelease;
}

IDispatch* COleDispatchDriver::DetachDispatch() {
    IDispatch* dispatch = m_lpDispatch;
    m_lpDispatch = nullptr;
    return dispatch;
}

void COleDispatchDriver::ReleaseDispatch() {
    if (m_lpDispatch == nullptr)
        return;
    if (m_bAutoRelease)
        m_lpDispatch->Release();
    m_lpDispatch = nullptr;
}

BOOL COleDispatchDriver::CreateDispatch(const QString& progId) {
    // A driver that already holds an object gives it up first rather than leaking it.
    ReleaseDispatch();
    CLSID clsid;
    // A leading '{' selects the braced-identifier parse, and anything else is looked up as a
    // ProgID. So "{bad" fails with CO_E_CLASSSTRING rather than being tried as a name.
    const HRESULT lookup = progId.startsWith(QLatin1Char('{')) ? CLSIDFromString(progId, &clsid)
                                                               : CLSIDFromProgID(progId, &clsid);
    if (FAILED(lookup))
        return FALSE;

    m_bAutoRelease = TRUE;
    void* object = nullptr;
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, &object);
    // A factory may refuse the remote-server context with E_INVALIDARG, so the creation is retried
    // once without that bit.
    if (hr == E_INVALIDARG)
        hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL & ~CLSCTX_REMOTE_SERVER, IID_IUnknown,
                              &object);
    if (FAILED(hr) || object == nullptr)
        return FALSE;
    auto* unknown = static_cast<IUnknown*>(object);

    if (FAILED(OleRun(unknown))) {
        unknown->Release();
        return FALSE;
    }
    void* dispatch = nullptr;
    if (FAILED(unknown->QueryInterface(IID_IDispatch, &dispatch)) || dispatch == nullptr) {
        unknown->Release();
        return FALSE;
    }
    m_lpDispatch = static_cast<IDispatch*>(dispatch);
    // QueryInterface gave a separate reference, so the IUnknown reference from creation is dropped
    // and the driver holds only the IDispatch one.
    unknown->Release();
    return TRUE;
}

namespace {

void storeResult(VARIANT& value, VARTYPE resultType, void* result) {
    switch (resultType) {
    case VT_BSTR:
        *static_cast<QString*>(result) = value.bstrVal();
        break;
    case VT_I4:
        *static_cast<LONG*>(result) = value.lVal();
        break;
    case VT_BOOL:
        *static_cast<BOOL*>(result) = value.boolVal() != 0 ? TRUE : FALSE;
        break;
    case VT_DATE:
        *static_cast<DATE*>(result) = value.date();
        break;
    case VT_DISPATCH:
        *static_cast<IDispatch**>(result) = value.detachDispatch();
        break;
    case VT_UNKNOWN:
        *static_cast<IUnknown**>(result) = value.detachUnknown();
        break;
    case VT_VARIANT:
        *static_cast<VARIANT*>(result) = std::move(value);
        break;
    default:
        break;
    }
}

} // namespace

void COleDispatchDriver::InvokeHelper(DISPID dispid, WORD flags, VARTYPE resultType, void* result,
                                      const std::vector<VARIANT>& args) const {
    if (m_lpDispatch == nullptr)
        return;

    DISPPARAMS params;
    params.rgvarg.reserve(args.size());
    // Invoke takes arguments last to first, so the vector is walked in reverse. Values are lent,
    // so no object argument gets a reference of its own.
    for (auto arg = args.rbegin(); arg != args.rend(); ++arg)
        params.rgvarg.push_back(arg->lent());
    if (flags & DISPATCH_PROPERTYPUT)
        params.rgdispidNamedArgs.push_back(DISPID_PROPERTYPUT);

    VARIANT returned;
    EXCEPINFO exception;
    // When no result is wanted, Invoke gets a null result pointer and nothing below converts or
    // stores a value.
    const bool wantsResult = resultType != VT_EMPTY && result != nullptr;
    const HRESULT hr =
        m_lpDispatch->Invoke(dispid, flags, &params, wantsResult ? &returned : nullptr, &exception);

    if (hr == DISP_E_EXCEPTION)
        throw COleDispatchException(exception.scode, exception.wCode, exception.bstrSource,
                                    exception.bstrDescription);
    if (FAILED(hr))
        throw COleException(hr);
    if (!wantsResult)
        return;

    // VT_VARIANT takes the value as returned. Any other mismatch is converted, for example a VT_I4
    // result requested as VT_BSTR, and a failed conversion throws.
    if (resultType != VT_VARIANT && returned.vt() != resultType) {
        VARIANT converted;
        const HRESULT conversion = VariantChangeType(converted, returned, resultType);
        if (FAILED(conversion))
            throw COleException(conversion);
        returned = std::move(converted);
    }
    storeResult(returned, resultType, result);
}
