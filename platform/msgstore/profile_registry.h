#pragma once
// The mail profiles the store service knows, and the store files attached to each. Kept in
// an INI file in the program's configuration folder: $VELMORA_TESSARINE_CONFIG_DIR when set
// (tests point it at a temporary folder), else $XDG_CONFIG_HOME/velmora-tessarine, else
// ~/.config/velmora-tessarine. The default profile is created on first use.

#include <QList>
#include <QString>
#include <QStringList>

struct AttachedStore {
    QString path;
    QString displayName;
    friend bool operator==(const AttachedStore&, const AttachedStore&) = default;
};

namespace ProfileRegistry {

inline constexpr QLatin1StringView kDefaultProfileName("Outlook");

QString directory();
QString filePath();
// True when the folder exists or can be made and the registry file can be written.
bool isUsable();
// Raises StoreError when the registry cannot be used.
QString defaultProfileName();
QStringList profileNames();
QList<AttachedStore> attachedStores(const QString& profile);
// Adds the store (by absolute path) to the profile; attaching a path again keeps one entry
// and takes the new display name.
void attachStore(const QString& profile, const QString& path, const QString& displayName);

} // namespace ProfileRegistry
