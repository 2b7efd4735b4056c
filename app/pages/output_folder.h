#pragma once
// The output folder of a new-store run as the criteria-and-action page accepts it.

#include <QString>

#include <optional>

// The typed folder, ending with one separator, when it names an existing directory; nothing
// otherwise (an empty text, a missing path or a plain file).
std::optional<QString> OutputFolderFromTyped(const QString& typed);

// A folder chosen in the folder browser: trimmed of blanks at both ends; nothing when the
// trimmed path is not an existing directory.
std::optional<QString> OutputFolderFromBrowser(const QString& chosen);
