#pragma once
// Helpers of the new-store folder scan.

#include <QString>

// The output folder's path for a source folder's path: every occurrence of the source root
// path, found left to right and case-sensitively without overlap, is replaced by the output
// root path; the inserted text is never searched again. An empty source root changes nothing.
QString TranslateRootPath(const QString& strFolderPath, const QString& strSourceRootPath,
                          const QString& strOutputRootPath);
