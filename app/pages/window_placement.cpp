#include "app/pages/window_placement.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {

QRect UsableAreaAt(const QPoint& point) {
    if (QScreen* screen = QGuiApplication::screenAt(point)) {
        return screen->availableGeometry();
    }
    return PointerScreenArea();
}

// The start of a span of `length` moved into [areaStart, areaStart + areaLength).
int KeptWithin(int start, int length, int areaStart, int areaLength) {
    return std::max(areaStart, std::min(start, areaStart + areaLength - length));
}

} // namespace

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
    if (area.isEmpty()) {
        return window;
    }
    return {QPoint(KeptWithin(window.x(), window.width(), area.x(), area.width()),
                   KeptWithin(window.y(), window.height(), area.y(), area.height())),
            window.size()};
}

void PlaceCentredOver(QWidget& box, const QWidget* anchor) {
    const QRect area = anchor != nullptr ? anchor->window()->geometry() : PointerScreenArea();
    // The client geometry, not the frame's: the window manager puts its frame around it.
    box.setGeometry(KeptOnScreen(QRect(CentredIn(area, box.size()), box.size())));
}
