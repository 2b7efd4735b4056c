/*
 * Works out where the program's windows stand on screen: the usable area of a screen, a centred
 * corner, a rectangle moved onto its screen, and, on X, the client area's shown position asked of
 * the server. PlaceCentredOver chains these: it centres the box over an area, then KeptOnScreen
 * clamps it by the area of the screen under its centre.
 */
#include "app/pages/window_placement.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <qguiapplication_platform.h>
#include <xcb/xcb.h>

namespace {

// A point on no screen falls back to the pointer's screen, then the primary one.
QRect UsableAreaAt(const QPoint& point) {
    if (QScreen* screen = QGuiApplication::screenAt(point)) {
        return screen->availableGeometry();
    }
    return PointerScreenArea();
}

// The start of a span of `length` moved into [areaStart, areaStart + areaLength).
int KeptWithin(int start, int length, int areaStart, int areaLength) {
    // Example: start 1900, length 200, area 0..1920 gives min(1900, 1720) = 1720. A span longer
    // than the area yields a negative minimum, so max keeps it at areaStart.
    return std::max(areaStart, std::min(start, areaStart + areaLength - length));
}

// xcb replies are malloc'ed, so each is released with std::free when its owner goes out of scope.
template <class Reply> using XcbReply = std::unique_ptr<Reply, decltype(&std::free)>;

template <class Reply> XcbReply<Reply> Owned(Reply* reply) {
    return XcbReply<Reply>(reply, &std::free);
}

} // namespace

QPoint ShownClientPosition(const QWidget& window) {
    const QPoint recorded = window.geometry().topLeft();
    auto* x11 =
        qApp != nullptr ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr ||
        !window.testAttribute(Qt::WA_WState_Created)) {
        return recorded;
    }
    xcb_connection_t* connection = x11->connection();
    const auto id = static_cast<xcb_window_t>(window.winId());
    const auto geometry =
        Owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
    if (!geometry) {
        return recorded;
    }
    // The client's origin (0, 0) is translated into the root window's coordinates, giving where
    // the server shows it.
    const auto origin = Owned(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, id, geometry->root, 0, 0), nullptr));
    return origin ? QPoint(origin->dst_x, origin->dst_y) : recorded;
}

QRect PointerScreenArea() {
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

QPoint CentredIn(const QRect& area, const QSize& size) {
    return {area.x() + (area.width() - size.width()) / 2,
            area.y() + (area.height() - size.height()) / 2};
}

QRect KeptOnScreen(const QRect& window) {
    const QRect area = UsableAreaAt(window.center());
    // An empty area (no screen at all) leaves the window where it is.
    if (area.isEmpty()) {
        return window;
    }
    return {QPoint(KeptWithin(window.x(), window.width(), area.x(), area.width()),
                   KeptWithin(window.y(), window.height(), area.y(), area.height())),
            window.size()};
}

void PlaceCentredOver(QWidget& box, const QWidget* anchor) {
    // An anchor's window geometry is its client area, not its frame.
    const QRect area = anchor != nullptr ? anchor->window()->geometry() : PointerScreenArea();
    // The client geometry, not the frame's: the window manager puts its frame around it.
    box.setGeometry(KeptOnScreen(QRect(CentredIn(area, box.size()), box.size())));
}
