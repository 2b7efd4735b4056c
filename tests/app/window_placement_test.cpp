// Where windows are placed: kept wholly on the screen, centred where asked.

#include "app/pages/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

TEST(WindowPlacement, AWindowIsMovedAsLittleAsNeededToLieOnItsScreen) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize size(300, 200);
    struct Case {
        const char* name;
        QPoint topLeft;
        QPoint expected;
    };
    // The point lies 40 and 30 pixels inside the area's top-left corner, so a 300x200 window
    // placed there is already on screen and must not move.
    const QPoint inside = area.topLeft() + QPoint(40, 30);
    // QRect's bottomRight is inclusive (left + width - 1), so subtracting size - 1 gives the last
    // top-left that still fits. For an area of (0,0,1920,1080), bottomRight is (1919,1079),
    // lastFit is (1620,880), and the window covers columns 1620..1919.
    const QPoint lastFit = area.bottomRight() - QPoint(size.width() - 1, size.height() - 1);
    const Case cases[] = {
        {"inside", inside, inside},
        {"off the left and top", area.topLeft() - QPoint(120, 90), area.topLeft()},
        {"off the right and bottom", lastFit + QPoint(150, 100), lastFit},
        {"off the right only", QPoint(lastFit.x() + 1, inside.y()),
         QPoint(lastFit.x(), inside.y())},
    };
    // Each case name is streamed into the failure message, so a failing case is identified by
    // name.
    for (const Case& c : cases) {
        EXPECT_EQ(KeptOnScreen(QRect(c.topLeft, size)), QRect(c.expected, size)) << c.name;
    }
    // A window larger than the screen keeps its top-left corner on it.
    const QSize huge = area.size() + QSize(100, 100);
    // Only the top-left is checked, because a window larger than the area cannot fit and is pinned
    // to the area's top-left corner, not its right or bottom edge.
    EXPECT_EQ(KeptOnScreen(QRect(area.topLeft() + QPoint(50, 50), huge)).topLeft(), area.topLeft());
}

TEST(WindowPlacement, CentredInPutsTheMiddlesTogether) {
    // Odd widths make both centres whole numbers. 100 + (801 - 201) / 2 = 400 and 50 + (600 - 100)
    // / 2 = 300. QRect::center then gives (500,349) for both rectangles.
    const QRect area(100, 50, 801, 600);
    EXPECT_EQ(CentredIn(area, QSize(201, 100)), QPoint(400, 300));
    EXPECT_EQ(QRect(CentredIn(area, QSize(201, 100)), QSize(201, 100)).center(), area.center());
}
