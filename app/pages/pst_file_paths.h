#pragma once
// File-system rules of the store list: when two paths name the same file, and which names
// carry the store extension.

#include <QString>

// The text by which a path is compared with the listed ones: the canonical path (links and
// "." / ".." resolved) when the file exists, otherwise the cleaned absolute path. Letter case
// counts, as it does for the file system.
QString SameFileKey(const QString& path);

// True when the name part of `path` holds a '.' and the text after its last '.' equals
// `extension`, letter case aside ("a.PST" matches "pst"; "pst", "c.pst.bak" do not).
bool HasFileExtension(const QString& path, const QString& extension);
