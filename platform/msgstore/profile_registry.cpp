/*
 * Keeps the profile list in an INI file through QSettings, holding no state between calls. Each
 * public function opens the file afresh and reads the whole registry with load. openRegistry and
 * attachStore write it back whole with save. The layout is a defaultProfile key and a profiles
 * array, each profile holding a name and a nested stores array of path and displayName.
 */
#include "platform/msgstore/profile_registry.h"

#include "platform/msgstore/store_error.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

struct Profile {
    QString name;
    QList<AttachedStore> stores;
};

struct Registry {
    QString defaultProfile;
    QList<Profile> profiles;
};

// The nested stores array is read while the profile's index is set, so each profile reads its own
// entries. Missing keys read as empty strings.
Registry load(QSettings& settings) {
    Registry registry;
    registry.defaultProfile = settings.value(QStringLiteral("defaultProfile")).toString();
    const int profileCount = settings.beginReadArray(QStringLiteral("profiles"));
    for (int i = 0; i < profileCount; ++i) {
        settings.setArrayIndex(i);
        Profile profile{settings.value(QStringLiteral("name")).toString(), {}};
        const int storeCount = settings.beginReadArray(QStringLiteral("stores"));
        for (int j = 0; j < storeCount; ++j) {
            settings.setArrayIndex(j);
            profile.stores.append({settings.value(QStringLiteral("path")).toString(),
                                   settings.value(QStringLiteral("displayName")).toString()});
        }
        settings.endArray();
        registry.profiles.append(profile);
    }
    settings.endArray();
    return registry;
}

void save(QSettings& settings, const Registry& registry) {
    // Clearing first means that profiles or stores dropped from the lists leave no stale array
    // entries in the file.
    settings.clear();
    settings.setValue(QStringLiteral("defaultProfile"), registry.defaultProfile);
    settings.beginWriteArray(QStringLiteral("profiles"),
                             static_cast<int>(registry.profiles.size()));
    for (int i = 0; i < registry.profiles.size(); ++i) {
        settings.setArrayIndex(i);
        const Profile& profile = registry.profiles[i];
        settings.setValue(QStringLiteral("name"), profile.name);
        settings.beginWriteArray(QStringLiteral("stores"), static_cast<int>(profile.stores.size()));
        for (int j = 0; j < profile.stores.size(); ++j) {
            settings.setArrayIndex(j);
            settings.setValue(QStringLiteral("path"), profile.stores[j].path);
            settings.setValue(QStringLiteral("displayName"), profile.stores[j].displayName);
        }
        settings.endArray();
    }
    settings.endArray();
    // The write is flushed here so that its failure shows up in status() and can be raised as
    // StoreError.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw StoreError(QStringLiteral("The mail profile registry %1 cannot be written.")
                             .arg(ProfileRegistry::filePath()));
}

// Opens the registry, creating the folder and the default profile when they are missing.
Registry openRegistry(QSettings& settings) {
    // isUsable also creates the folder when it is missing. A status error means the file could not
    // be read or parsed.
    if (!ProfileRegistry::isUsable() || settings.status() != QSettings::NoError)
        throw StoreError(QStringLiteral("The mail profile registry %1 cannot be used.")
                             .arg(ProfileRegistry::filePath()));
    Registry registry = load(settings);
    // The registry is saved only when it needs repair. With no profiles, one named
    // kDefaultProfileName is added. With no default, the first profile becomes the default. An
    // intact registry is read without being written.
    if (registry.profiles.isEmpty() || registry.defaultProfile.isEmpty()) {
        if (registry.profiles.isEmpty())
            registry.profiles.append({QString(ProfileRegistry::kDefaultProfileName), {}});
        registry.defaultProfile = registry.profiles.front().name;
        save(settings, registry);
    }
    return registry;
}

} // namespace

namespace ProfileRegistry {

QString directory() {
    // An empty variable counts as unset, so the next place in order is used.
    const QString own = qEnvironmentVariable("VELMORA_TESSARINE_CONFIG_DIR");
    if (!own.isEmpty())
        return own;
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/velmora-tessarine");
}

QString filePath() {
    return directory() + QStringLiteral("/profiles.ini");
}

bool isUsable() {
    const QString folder = directory();
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isWritable())
        return false;
    const QFileInfo file(filePath());
    // An absent file counts as usable, because the first save creates it.
    return !file.exists() || (file.isFile() && file.isReadable() && file.isWritable());
}

QString defaultProfileName() {
    QSettings settings(filePath(), QSettings::IniFormat);
    return openRegistry(settings).defaultProfile;
}

QStringList profileNames() {
    QSettings settings(filePath(), QSettings::IniFormat);
    QStringList names;
    for (const Profile& profile : openRegistry(settings).profiles)
        names.append(profile.name);
    return names;
}

QList<AttachedStore> attachedStores(const QString& profile) {
    QSettings settings(filePath(), QSettings::IniFormat);
    // An unknown profile gives an empty list, the same as a profile with no stores.
    for (const Profile& entry : openRegistry(settings).profiles)
        if (entry.name == profile)
            return entry.stores;
    return {};
}

void attachStore(const QString& profile, const QString& path, const QString& displayName) {
    QSettings settings(filePath(), QSettings::IniFormat);
    Registry registry = openRegistry(settings);
    for (Profile& entry : registry.profiles) {
        if (entry.name != profile)
            continue;
        // Stores are matched by exact string equality on the absolute path, so relative and
        // absolute forms of one path share an entry. Links are not resolved.
        const QString absolute = QFileInfo(path).absoluteFilePath();
        auto same =
            std::find_if(entry.stores.begin(), entry.stores.end(),
                         [&](const AttachedStore& store) { return store.path == absolute; });
        if (same != entry.stores.end())
            same->displayName = displayName;
        else
            entry.stores.append({absolute, displayName});
        save(settings, registry);
        return;
    }
    // Reached only when no profile has the name; attachStore itself saves nothing here.
    throw StoreError(QStringLiteral("There is no mail profile named \"%1\".").arg(profile));
}

} // namespace ProfileRegistry
