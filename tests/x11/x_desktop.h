#pragma once
// Input and window positions through the X server itself, for the tests that run on the X
// server with a window manager that scripts/test starts (it names the display in
// VT_X11_TEST_DISPLAY). Positions are read back from the server, not from Qt, so a window is
// checked where the user sees it.

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace x_desktop {

// Runs one of the X tools, serving Qt events meanwhile (the program must see the input that
// the tool makes while it runs); its standard output, or nothing when it failed.
std::optional<QByteArray> RunTool(const QString& program, const QStringList& arguments);
// Pointer and key input through the X server (XTest), as a user's mouse and keyboard make it;
// false when xdotool failed.
bool XdoTool(const QStringList& arguments);
QStringList Numbers(const QPoint& point);
// The client area of a top-level window as the X server has it, in root coordinates.
std::optional<QRect> ServerGeometry(const QWidget* window);
// Waits until `window` is shown and exposed on the X server.
bool WaitUntilExposed(const QWidget* window);

} // namespace x_desktop
