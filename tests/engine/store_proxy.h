#pragma once
// A see-through stand-in for store objects: it passes every call on to a real store object
// and hands out stand-ins for the objects that come back, so that a whole walk or scan over a
// real store file goes through it. A test watches the calls and can make chosen ones fail,
// which a real store file cannot be made to do on demand.
//
//     auto proxy = StoreProxy::Wrap(realFolder.m_lpDispatch, hooks);
//     CStoreFolder folder(proxy);   // takes over the proxy's reference

#include "platform/com/unknown.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

// What an object is, as far as the tests care; told from the call that delivered it.
enum class ProxyRole { Other, Folder, FolderCollection, ItemCollection, Item };

struct ProxyCall {
    ProxyRole role = ProxyRole::Other; // of the object called
    DISPID dispid = 0;
    WORD flags = 0;
    const DISPPARAMS* params = nullptr;
    // The first positional argument as text, when it is one (names, paths).
    QString firstText() const;
};

struct ProxyHooks {
    // Called before a call is passed on; a failure status makes the call fail with it
    // instead.
    std::function<std::optional<HRESULT>(const ProxyCall&)> before;
    // Called after a call succeeded, with its result.
    std::function<void(const ProxyCall&, const VARIANT& result)> after;
};

class StoreProxy final : public DispatchObject<StoreProxy> {
public:
    // A proxy with one reference for the caller; null for null.
    static IDispatch* Wrap(IDispatch* inner, std::shared_ptr<ProxyHooks> hooks,
                           ProxyRole role = ProxyRole::Folder);

    HRESULT Invoke(DISPID dispid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception) override;

private:
    friend class DispatchObject<StoreProxy>;
    StoreProxy(IDispatch* inner, std::shared_ptr<ProxyHooks> hooks, ProxyRole role);
    ~StoreProxy() override;

    ProxyRole ResultRole(DISPID dispid) const;

    IDispatch* m_inner;
    std::shared_ptr<ProxyHooks> m_hooks;
    ProxyRole m_role;
};

// Store DISPIDs the tests watch.
namespace store_dispid {
inline constexpr DISPID kFolderItems = 0x11;
inline constexpr DISPID kFolderSubFolders = 0x12;
inline constexpr DISPID kFolderFullPath = 0x60040001;
inline constexpr DISPID kFolderName = 0;
inline constexpr DISPID kCollectionItem = 0;
inline constexpr DISPID kCollectionAdd = 4;
inline constexpr DISPID kCommit = 6;
} // namespace store_dispid
