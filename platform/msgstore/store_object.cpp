/*
 * Answers automation calls on one open store: the member table routes each dispatch id and call
 * kind to a handler, which reads or changes the store through the shared context's database.
 */
#include "platform/msgstore/store_object.h"

#include "platform/msgstore/folder_objects.h"

std::span<const DispatchMember<StoreObject>> StoreObject::members() {
    // Built once, on the first call; the name's id has two rows, and only the put takes an
    // argument, a text.
    static const std::vector<DispatchMember<StoreObject>> table{
        {kDisplayName, DISPATCH_PROPERTYGET, {}, &StoreObject::displayName},
        {kDisplayName, DISPATCH_PROPERTYPUT, {kText}, &StoreObject::setDisplayName},
        {kTopFolder, DISPATCH_PROPERTYGET, {}, &StoreObject::topFolder},
        {kFileFormat, DISPATCH_PROPERTYGET, {}, &StoreObject::fileFormat},
    };
    return table;
}

VARIANT StoreObject::displayName(const CallArgs&) {
    return VARIANT::fromBstr(m_store->database().displayName());
}

VARIANT StoreObject::setDisplayName(const CallArgs& args) {
    m_store->database().setDisplayName(args.text(0));
    return {};
}

VARIANT StoreObject::topFolder(const CallArgs&) {
    return NewObjectResult<FolderObject>(m_store, m_store->database().rootFolderId());
}

VARIANT StoreObject::fileFormat(const CallArgs&) {
    return VARIANT::fromI4(StoreDatabase::kFileFormatUnicode);
}
