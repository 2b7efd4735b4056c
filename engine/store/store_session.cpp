/*
 * Thin late-bound wrappers over the store service's session object. Each method passes one
 * dispatch id from the table below to InvokeWithRetry, together with a property-get or method call
 * kind and the result type it expects. Object results come back as IDispatch pointers for the
 * caller to wrap, and void calls ask for VT_EMPTY so nothing is stored. CreateStoreSession makes a
 * wrapper and creates the session in it through CreateDispatch with the registered ProgID.
 */
#include "engine/store/store_session.h"

namespace {
constexpr DISPID kOutlookInfo = 0x6002001D;
constexpr DISPID kProfileInfo = 0x60020018;
constexpr DISPID kOpenPstStore = 0x6002001F;
constexpr DISPID kFindFolderByPath = 0x60020016;
constexpr DISPID kStoreCollection = 6;
constexpr DISPID kOpenProfile = 4;
constexpr DISPID kEndSession = 0x12;
} // namespace

QString CStoreSession::GetOutlookInfo() const {
    return InvokeWithRetry<QString>(kOutlookInfo, DISPATCH_PROPERTYGET, VT_BSTR);
}

IDispatch* CStoreSession::GetProfileInfo() const {
    return InvokeWithRetry<IDispatch*>(kProfileInfo, DISPATCH_PROPERTYGET, VT_DISPATCH);
}

IDispatch* CStoreSession::OpenPstStore(const QString& path, const VARIANT& option1,
                                       const VARIANT& option2, const VARIANT& option3,
                                       const VARIANT& option4) const {
    // The path goes first as a VT_BSTR, and the four caller-supplied options follow it in the
    // order given.
    return InvokeWithRetry<IDispatch*>(
        kOpenPstStore, DISPATCH_METHOD, VT_DISPATCH,
        CallArgs(VARIANT::fromBstr(path), option1, option2, option3, option4));
}

IDispatch* CStoreSession::FindFolderByPath(const QString& path) const {
    return InvokeWithRetry<IDispatch*>(kFindFolderByPath, DISPATCH_METHOD, VT_DISPATCH,
                                       CallArgs(VARIANT::fromBstr(path)));
}

IDispatch* CStoreSession::GetStoreCollection() const {
    return InvokeWithRetry<IDispatch*>(kStoreCollection, DISPATCH_PROPERTYGET, VT_DISPATCH);
}

void CStoreSession::OpenProfile(const VARIANT& profileName, const VARIANT& option2,
                                const VARIANT& option3, const VARIANT& option4,
                                const VARIANT& option5, const VARIANT& option6) const {
    InvokeWithRetry<void>(kOpenProfile, DISPATCH_METHOD, VT_EMPTY,
                          CallArgs(profileName, option2, option3, option4, option5, option6));
}

void CStoreSession::EndSession() const {
    InvokeWithRetry<void>(kEndSession, DISPATCH_METHOD, VT_EMPTY);
}

BOOL CreateStoreSession(CStoreSession*& session) {
    // The caller owns the wrapper from here on, whether or not the creation succeeds.
    session = std::make_unique<CStoreSession>().release();
    // The ProgID does not start with '{', so CreateDispatch looks it up as a name in the class
    // registry rather than parsing it as a class identifier.
    return session->CreateDispatch(QString::fromLatin1(kStoreSessionProgId));
}

BOOL CreateStoreSession(std::unique_ptr<CStoreSession>& session) {
    session = std::make_unique<CStoreSession>();
    // Unlike the raw-pointer form, a failed creation leaves an empty wrapper that the unique_ptr
    // deletes when it goes away.
    return session->CreateDispatch(QString::fromLatin1(kStoreSessionProgId));
}
