/*
 * Makes a call-watching proxy around a store dispatch object. Invoke lets the before hook fail the
 * call, swaps proxy arguments for their inner objects, forwards the call, then wraps any object it
 * returns in a new proxy with the same hooks. That proxy's role comes from the caller's role and
 * the dispid, and the after hook sees the result.
 */
#include "tests/engine/store_proxy.h"

QString ProxyCall::firstText() const {
    if (params == nullptr || params->rgvarg.empty())
        return {};
    const VARIANT& first = params->rgvarg.back(); // positional arguments stand last-first
    return first.vt() == VT_BSTR ? first.bstrVal() : QString();
}

IDispatch* StoreProxy::Wrap(IDispatch* inner, std::shared_ptr<ProxyHooks> hooks, ProxyRole role) {
    if (inner == nullptr)
        return nullptr;
    return new StoreProxy(inner, std::move(hooks), role);
}

StoreProxy::StoreProxy(IDispatch* inner, std::shared_ptr<ProxyHooks> hooks, ProxyRole role)
    : m_inner(inner), m_hooks(std::move(hooks)), m_role(role) {
    // Holds the inner object for the proxy's lifetime; the destructor's Release balances this.
    m_inner->AddRef();
}

StoreProxy::~StoreProxy() {
    m_inner->Release();
}

// Roles chain down a walk. A Folder's kFolderItems result is an ItemCollection, and that
// collection's kCollectionItem result is an Item. Because dispid 0 is both kFolderName and
// kCollectionItem, the role is what tells them apart.
ProxyRole StoreProxy::ResultRole(DISPID dispid) const {
    using namespace store_dispid;
    if (m_role == ProxyRole::Folder && dispid == kFolderSubFolders)
        return ProxyRole::FolderCollection;
    if (m_role == ProxyRole::Folder && dispid == kFolderItems)
        return ProxyRole::ItemCollection;
    if (m_role == ProxyRole::FolderCollection &&
        (dispid == kCollectionItem || dispid == kCollectionAdd))
        return ProxyRole::Folder;
    if (m_role == ProxyRole::ItemCollection &&
        (dispid == kCollectionItem || dispid == kCollectionAdd))
        return ProxyRole::Item;
    return ProxyRole::Other;
}

HRESULT StoreProxy::Invoke(DISPID dispid, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* exception) {
    const ProxyCall call{m_role, dispid, flags, params};
    // A returned status ends the call here, so neither the inner object nor the after hook is
    // reached.
    if (m_hooks->before)
        if (const std::optional<HRESULT> failure = m_hooks->before(call))
            return *failure;

    // The store knows only its own objects: hand it the real ones behind any proxies.
    DISPPARAMS innerParams;
    if (params != nullptr) {
        innerParams = *params;
        for (VARIANT& arg : innerParams.rgvarg)
            if (arg.vt() == VT_DISPATCH)
                if (auto* proxy = dynamic_cast<StoreProxy*>(arg.pdispVal()))
                    arg = VARIANT::fromDispatch(proxy->m_inner);
    }
    VARIANT innerResult;
    const HRESULT hr = m_inner->Invoke(dispid, flags, params != nullptr ? &innerParams : nullptr,
                                       &innerResult, exception);
    if (FAILED(hr))
        return hr;
    // Null object results are passed through unwrapped.
    if (innerResult.vt() == VT_DISPATCH && innerResult.pdispVal() != nullptr)
        innerResult =
            VARIANT::attachDispatch(Wrap(innerResult.pdispVal(), m_hooks, ResultRole(dispid)));
    if (m_hooks->after)
        m_hooks->after(call, innerResult);
    // Callers may pass a null result.
    if (result != nullptr)
        *result = std::move(innerResult);
    return hr;
}
