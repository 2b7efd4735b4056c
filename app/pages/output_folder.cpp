/*
 * Checks a typed or browsed output folder against the file system and returns nothing unless the
 * text names an existing directory.
 */
#include "app/pages/output_folder.h"

#include <QFileInfo>

namespace {

bool IsExistingDirectory(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

} // namespace

std::optional<QString> OutputFolderFromTyped(const QString& typed) {
    if (!IsExistingDirectory(typed))
        return std::nullopt;
    // Example: "/data/out" becomes "/data/out/", while "/data/out/" is kept as it is.
    return typed.endsWith(QLatin1Char('/')) ? typed : typed + QLatin1Char('/');
}

std::optional<QString> OutputFolderFromBrowser(const QString& chosen) {
    const QString trimmed = chosen.trimmed();
    if (!IsExistingDirectory(trimmed))
        return std::nullopt;
    return trimmed;
}
