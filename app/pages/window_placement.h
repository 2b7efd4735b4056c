#pragma once
// Where the program's windows appear on the desktop, as a wizard places them: the first page
// in the middle of the screen that holds the pointer, each later page where the page before it
// stood, a box in the middle of the page it belongs to, and no window partly off its screen.
//
// Every placement is made before the window is first mapped, so the window manager is told the
// position instead of guessing one.

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// The usable area (without panels) of the screen that holds the pointer; the primary screen's
// when no screen does.
QRect PointerScreenArea();

// The top-left corner that puts a window of `size` in the middle of `area`.
QPoint CentredIn(const QRect& area, const QSize& size);

// `window` moved as little as needed to lie wholly within the usable area of the screen that
// holds its centre (the pointer's screen when none does). A window larger than that area keeps
// its top-left corner inside it.
QRect KeptOnScreen(const QRect& window);

// The top-left corner of `window`'s client area where the window system shows it. On an X
// server it is asked of the server: the program's own record can be wrong for a while after a
// window is mapped (the window manager may still move the frame it put the window in) and
// then stay wrong, since moving a frame tells the window nothing. Elsewhere, and for a window
// not yet created, the program's own record.
QPoint ShownClientPosition(const QWidget& window);

// Gives the top-level `box` (shown next, its size final) the position that centres its client
// area over the window of `anchor`, or over the pointer's screen when `anchor` is null, kept on
// the screen.
void PlaceCentredOver(QWidget& box, const QWidget* anchor);
