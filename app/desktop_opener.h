#pragma once
// Opens a file, a folder or an address with the desktop's program, through the desktop's
// opener (xdg-open), and never waits for it. What the opener starts outlives this program:
// an open that nobody waits on is started detached; one whose failure the caller wants to
// hear of is watched through a relay that this program may end without ending the opener.
// Without xdg-open, Qt's own way to the desktop is taken, which says only whether it could
// hand the address on.
//
// Only an opener that ended unsuccessfully counts as a failure, and only when the desktop
// knows no program for the file's type (xdg-mime): a viewer that started and then ended,
// in whatever way, is no failure.

#include <QString>
#include <QUrl>
#include <functional>

// Why nothing could open what the opener was given.
enum class OpenFailure {
    NoDesktopOpener, // xdg-open is not installed, and Qt found no other way either
    NoProgram,       // the desktop has no program for the file's type
};

// Called on the user-interface thread, later than the call that started the open.
using OpenFailed = std::function<void(OpenFailure)>;

// Starts opening `url` and returns at once. `onFailed` (when set) runs at most once, only
// when nothing could open `url`. Call on the user-interface thread.
void OpenWithDesktop(const QUrl& url, OpenFailed onFailed);

// How the boxes that report NoDesktopOpener end: what is missing and where it comes from.
inline const QString kTextInstallDesktopOpener =
    QStringLiteral("the desktop's opener xdg-open is not installed. Please install the package "
                   "xdg-utils, which provides it.");
