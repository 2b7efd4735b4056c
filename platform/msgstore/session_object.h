#pragma once
// The session: the service's entry object, created through the class registry. It opens one
// store file at a time (creating it when nothing is at the path), or logs on to a mail
// profile, until EndSession; afterwards it can open another.

#include "platform/msgstore/automation_object.h"
#include "platform/msgstore/store_context.h"

#include <optional>

class SessionObject : public AutomationObject<SessionObject> {
public:
    static constexpr DISPID kOutlookInfo = 0x6002001D;
    static constexpr DISPID kProfileInfo = 0x60020018;
    static constexpr DISPID kOpenPstStore = 0x6002001F;
    static constexpr DISPID kFindFolderByPath = 0x60020016;
    static constexpr DISPID kStoreCollection = 6;
    static constexpr DISPID kOpenProfile = 4;
    static constexpr DISPID kEndSession = 0x12;

    static std::span<const DispatchMember<SessionObject>> members();
    SessionObject() = default;

private:
    VARIANT outlookInfo(const CallArgs& args);
    VARIANT profileInfo(const CallArgs& args);
    VARIANT openPstStore(const CallArgs& args);
    VARIANT findFolderByPath(const CallArgs& args);
    VARIANT storeCollection(const CallArgs& args);
    VARIANT openProfile(const CallArgs& args);
    VARIANT endSession(const CallArgs& args);
    void closeStore();

    StoreContextPtr m_store;
    std::optional<QString> m_profile;
};
