#include "engine/scan_to_new_store.h"

QString TranslateRootPath(const QString& strFolderPath, const QString& strSourceRootPath,
                          const QString& strOutputRootPath) {
    // Qt replaces non-overlapping occurrences of the original text from left to right and
    // never searches what it inserted; an empty pattern would match between every character.
    if (strSourceRootPath.isEmpty())
        return strFolderPath;
    QString strTranslated = strFolderPath;
    return strTranslated.replace(strSourceRootPath, strOutputRootPath, Qt::CaseSensitive);
}
