#pragma once
// Where the program's folder browsers start: the user's desktop.

#include <QString>

// The desktop folder when it exists, else the home folder.
QString DesktopFolder();
