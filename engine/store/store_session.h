#pragma once
// The store service's session object. Session wrappers live on the heap and are owned by
// whoever called CreateStoreSession; the owner calls ReleaseDispatch and deletes it.

#include "engine/store/store_object.h"

#include <memory>

// The ProgID under which the store service's session object is registered.
inline constexpr const char* kStoreSessionProgId = "Redemption.RDOSession";

class CStoreSession : public CStoreObject {
public:
    using CStoreObject::CStoreObject;

    // Empty when no configured mail client (store service) can be reached.
    QString GetOutlookInfo() const;
    // Object result: wrap with CProfileInfo.
    IDispatch* GetProfileInfo() const;
    // Opens (or, with the creation pattern, creates) the store file at `path`; object result:
    // wrap with CMessageStore. Callers pass VARIANT::missing(), VARIANT::fromI4(1) or a
    // VARIANT::fromBstr(display name) as the four options.
    IDispatch* OpenPstStore(const QString& path, const VARIANT& option1, const VARIANT& option2,
                            const VARIANT& option3, const VARIANT& option4) const;
    // The folder of the open store with exactly that full path, or null; wrap with CStoreFolder.
    IDispatch* FindFolderByPath(const QString& path) const;
    // Object result: wrap with CStoreCollection.
    IDispatch* GetStoreCollection() const;
    // Logs on to a mail profile: (profile name as VT_BSTR, missing x 5).
    void OpenProfile(const VARIANT& profileName, const VARIANT& option2, const VARIANT& option3,
                     const VARIANT& option4, const VARIANT& option5, const VARIANT& option6) const;
    // Ends what the session opened; afterwards OpenPstStore may be called again.
    void EndSession() const;
};

// Makes a new, empty session wrapper on the heap, hands it to the caller in `session` first,
// then creates the session object from kStoreSessionProgId into it. TRUE when the wrapper now
// holds the object; FALSE otherwise, and the wrapper stays empty. Either way the caller owns
// `session` and releases and deletes it. The calling thread must have called CoInitialize.
BOOL CreateStoreSession(CStoreSession*& session);
// The same with an owning pointer.
BOOL CreateStoreSession(std::unique_ptr<CStoreSession>& session);
