/*
 * Automation object for one open store; it keeps nothing but a shared store context, and members()
 * maps the three dispatch ids below to its private handlers.
 */
#pragma once
// One open store: its display name, top folder and file format.

#include "platform/msgstore/automation_object.h"
#include "platform/msgstore/store_context.h"

class StoreObject : public AutomationObject<StoreObject> {
public:
    static constexpr DISPID kDisplayName = 0xA;
    static constexpr DISPID kTopFolder = 0x68;
    static constexpr DISPID kFileFormat = 0x65;
    static std::span<const DispatchMember<StoreObject>> members();

    // The folder objects it hands out share this same context.
    explicit StoreObject(StoreContextPtr store) : m_store(std::move(store)) {}

private:
    VARIANT displayName(const CallArgs& args);
    VARIANT setDisplayName(const CallArgs& args);
    VARIANT topFolder(const CallArgs& args);
    VARIANT fileFormat(const CallArgs& args);

    StoreContextPtr m_store;
};
