/*
 * Maps a path to a text key for telling whether two paths name the same file, and tests a file
 * name's extension without touching the file system.
 */
#include "app/pages/pst_file_paths.h"

#include <QDir>
#include <QFileInfo>

QString SameFileKey(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty()) {
        return canonical;
    }
    return QDir::cleanPath(info.absoluteFilePath());
}

bool HasFileExtension(const QString& path, const QString& extension) {
    // Only text after the last '/' counts, so a dot in a folder name is never taken for the
    // extension.
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) {
        return false;
    }
    return name.mid(dot + 1).compare(extension, Qt::CaseInsensitive) == 0;
}
