/*
 * Exposes the session's profile name and its store collection through dispatch tables that pair
 * each id with a getter or method and its argument kinds. The profile name is read from the
 * registry on every get. The collection makes a new store object on each PrimaryStore get and
 * records attached files in the logged-on profile's registry entry.
 */
#include "platform/msgstore/profile_objects.h"

#include "platform/msgstore/profile_registry.h"
#include "platform/msgstore/store_object.h"

#include <QFileInfo>

std::span<const DispatchMember<ProfileInfoObject>> ProfileInfoObject::members() {
    static const std::vector<DispatchMember<ProfileInfoObject>> table{
        {kProfileName, DISPATCH_PROPERTYGET, {}, &ProfileInfoObject::profileName},
    };
    return table;
}

// Reading the registry creates it and the default profile on first use, and raises StoreError when
// it cannot be used.
VARIANT ProfileInfoObject::profileName(const CallArgs&) {
    return VARIANT::fromBstr(ProfileRegistry::defaultProfileName());
}

std::span<const DispatchMember<StoreCollectionObject>> StoreCollectionObject::members() {
    static const std::vector<DispatchMember<StoreCollectionObject>> table{
        {kPrimaryStore, DISPATCH_PROPERTYGET, {}, &StoreCollectionObject::primaryStore},
        {kAttachPstFile,
         DISPATCH_METHOD,
         {kText, kOptionalNumber, kOptionalText},
         &StoreCollectionObject::attachPstFile},
    };
    return table;
}

VARIANT StoreCollectionObject::primaryStore(const CallArgs&) {
    // With no store open, the result is no object rather than an error.
    return m_store ? NewObjectResult<StoreObject>(m_store) : NoObjectResult();
}

// Only files that open as stores are attached; the result object is not offered.
VARIANT StoreCollectionObject::attachPstFile(const CallArgs& args) {
    if (!m_profile)
        throw StoreError(QStringLiteral("The session is not logged on to a mail profile."));
    const QString path = args.text(0);
    if (const auto reason = StoreDatabase::checkStoreFile(path))
        throw StoreError(QStringLiteral("Cannot attach \"%1\". %2").arg(path, *reason));
    // The optional number argument is not read. An empty or missing name falls back to the file's
    // name without its last suffix: "old.backup.pst" gives "old.backup".
    QString displayName = args.textOr(2, QString());
    if (displayName.isEmpty())
        displayName = QFileInfo(path).completeBaseName();
    ProfileRegistry::attachStore(*m_profile, path, displayName);
    return NoObjectResult();
}
