#pragma once
// Opens a file, a folder or an address with the desktop's program, and learns whether one took
// it. The desktop's opener (xdg-open) is started for it and watched: an opener that finds no
// program for it ends unsuccessfully within moments, while one that found a program stays
// until that program ends. Without that opener, Qt's own way to the desktop is taken, which
// says only whether it could hand the address on.

#include <QUrl>
#include <functional>

// Called on the user-interface thread when the opener reports that nothing could open what it
// was given.
using OpenFailed = std::function<void()>;

// Returns false when nothing could be started for `url`; `onFailed` (when set) runs later if
// the opener that was started ends unsuccessfully within kOpenerVerdictMs.
bool OpenWithDesktop(const QUrl& url, OpenFailed onFailed);

// How long after its start an opener's unsuccessful end still means that nothing could open
// the file: a program that it did start and that the user closes later does not count.
inline constexpr int kOpenerVerdictMs = 5000;
