#pragma once
// The profile information of a session and its store collection.

#include "platform/msgstore/automation_object.h"
#include "platform/msgstore/store_context.h"

#include <optional>

class ProfileInfoObject : public AutomationObject<ProfileInfoObject> {
public:
    static constexpr DISPID kProfileName = 0x60020004;
    static std::span<const DispatchMember<ProfileInfoObject>> members();

private:
    VARIANT profileName(const CallArgs& args);
};

// The stores of a session: the one it opened, and (when logged on to a profile) the place
// where store files are attached to that profile.
class StoreCollectionObject : public AutomationObject<StoreCollectionObject> {
public:
    static constexpr DISPID kPrimaryStore = 4;
    static constexpr DISPID kAttachPstFile = 5;
    static std::span<const DispatchMember<StoreCollectionObject>> members();

    StoreCollectionObject(StoreContextPtr store, std::optional<QString> profile)
        : m_store(std::move(store)), m_profile(std::move(profile)) {}

private:
    VARIANT primaryStore(const CallArgs& args);
    VARIANT attachPstFile(const CallArgs& args);

    StoreContextPtr m_store;
    std::optional<QString> m_profile;
};
