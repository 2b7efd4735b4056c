/*
 * Implements the session's dispatch members around two pieces of state: at most one open store,
 * held as a shared context passed to each object it creates, and an optional logged-on profile
 * name. OpenPstStore replaces the store, and EndSession drops both. StoreCollection hands both to
 * a new collection object, so what folder lookups and attaching can do depends on the calls made
 * before.
 */
#include "platform/msgstore/session_object.h"

#include "platform/msgstore/folder_objects.h"
#include "platform/msgstore/profile_objects.h"
#include "platform/msgstore/profile_registry.h"
#include "platform/msgstore/store_object.h"

#include <QFileInfo>

namespace {

constexpr auto kServiceInfo = QLatin1StringView("Velmora Tessarine message store 1.0");

// A new store is named after its file, without the ".pst" ending.
QString displayNameFromPath(const QString& path) {
    // "Inbox.PST" gives "Inbox", as the ending is matched in any case; "notes.pst.bak" is kept
    // whole.
    QString name = QFileInfo(path).fileName();
    if (name.endsWith(QLatin1StringView(".pst"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

} // namespace

std::span<const DispatchMember<SessionObject>> SessionObject::members() {
    // Arguments listed here but not read by the methods, such as the extra ones of OpenProfile,
    // are accepted and ignored.
    static const std::vector<DispatchMember<SessionObject>> table{
        {kOutlookInfo, DISPATCH_PROPERTYGET, {}, &SessionObject::outlookInfo},
        {kProfileInfo, DISPATCH_PROPERTYGET, {}, &SessionObject::profileInfo},
        {kOpenPstStore,
         DISPATCH_METHOD,
         {kText, kOptionalNumber, kOptionalText, kAnyOrMissing, kOptionalNumber},
         &SessionObject::openPstStore},
        {kFindFolderByPath, DISPATCH_METHOD, {kText}, &SessionObject::findFolderByPath},
        {kStoreCollection, DISPATCH_PROPERTYGET, {}, &SessionObject::storeCollection},
        {kOpenProfile,
         DISPATCH_METHOD,
         {kOptionalText, kAnyOrMissing, kAnyOrMissing, kAnyOrMissing, kAnyOrMissing, kAnyOrMissing},
         &SessionObject::openProfile},
        {kEndSession, DISPATCH_METHOD, {}, &SessionObject::endSession},
    };
    return table;
}

// Empty only when the profile registry cannot be used: that is this service's "no mail
// client configured".
VARIANT SessionObject::outlookInfo(const CallArgs&) {
    return VARIANT::fromBstr(ProfileRegistry::isUsable() ? QString(kServiceInfo) : QString());
}

VARIANT SessionObject::profileInfo(const CallArgs&) {
    return NewObjectResult<ProfileInfoObject>();
}

VARIANT SessionObject::openPstStore(const CallArgs& args) {
    const QString path = args.text(0);
    if (path.isEmpty())
        throw StoreError(QStringLiteral("No store file was named."));
    const QFileInfo target(path);
    std::unique_ptr<StoreDatabase> database;
    // A dangling link counts as something at the path, so it is opened rather than created over.
    if (!target.exists() && !target.isSymLink()) {
        const QString displayName = args.textOr(2, QString());
        database = StoreDatabase::create(path, displayName.isEmpty() ? displayNameFromPath(path)
                                                                     : displayName);
    } else {
        database = StoreDatabase::open(path);
    }
    // The store open so far closes only once the new one is open: a failed open leaves the
    // session as it was.
    closeStore();
    // Objects made from the earlier store still share its context, which is closed by now.
    m_store = std::make_shared<StoreContext>(std::move(database));
    return NewObjectResult<StoreObject>(m_store);
}

VARIANT SessionObject::findFolderByPath(const CallArgs& args) {
    if (!m_store)
        throw StoreError(QStringLiteral("The session has no store open."));
    const auto folderId = m_store->database().folderByPath(args.text(0));
    // An unknown path gives no object rather than an error.
    return folderId ? NewObjectResult<FolderObject>(m_store, *folderId) : NoObjectResult();
}

VARIANT SessionObject::storeCollection(const CallArgs&) {
    // The store may be null here; the collection's PrimaryStore then gives no object.
    return NewObjectResult<StoreCollectionObject>(m_store, m_profile);
}

// Only the name is recorded; no store is opened. An empty name means the registry's default
// profile, and any other name must already be listed.
VARIANT SessionObject::openProfile(const CallArgs& args) {
    QString name = args.textOr(0, QString());
    if (name.isEmpty())
        name = ProfileRegistry::defaultProfileName();
    else if (!ProfileRegistry::profileNames().contains(name))
        throw StoreError(QStringLiteral("There is no mail profile named \"%1\".").arg(name));
    m_profile = name;
    return {};
}

VARIANT SessionObject::endSession(const CallArgs&) {
    // Afterwards the session can open another store or log on again.
    closeStore();
    m_profile.reset();
    return {};
}

void SessionObject::closeStore() {
    // The context is closed before the pointer is dropped, so the database closes now even while
    // other objects still share it.
    if (m_store)
        m_store->close();
    m_store.reset();
}
