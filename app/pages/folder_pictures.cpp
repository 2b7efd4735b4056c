/*
 * Draws each folder picture with QPainter instead of loading images. DrawPicture picks a drawing
 * by number, several of them a folder with an emblem drawn over it; RenderPicture paints that
 * drawing on a transparent square, scaled from the 16 x 16 grid. MakeFolderPictures collects one
 * icon per number, each holding a pixmap for every size in kPictureSizes. Pens and coordinates are
 * in grid units, so strokes thicken with the scale.
 */
#include "app/pages/folder_pictures.h"

#include "app/pages/folder_tree_rules.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>
#include <array>
#include <cmath>

namespace {

// Every picture is drawn on a 16 x 16 grid and scaled for larger sizes.
constexpr std::array kPictureSizes{16, 32};

const QColor kFolderYellow(0xF2, 0xC2, 0x4C);
const QColor kFolderEdge(0xB0, 0x84, 0x1E);
const QColor kOutline(0x40, 0x40, 0x40);

// The tab is filled a shade darker than the body and drawn first, so the body's rectangle covers
// its lower edge; half-unit coordinates put edges at pixel centres on the 16-pixel picture.
void DrawFolder(QPainter& p, const QColor& body = kFolderYellow, const QColor& edge = kFolderEdge) {
    p.setPen(QPen(edge, 0.8));
    p.setBrush(body.darker(110));
    QPainterPath tab;
    tab.moveTo(1.5, 4.5);
    tab.lineTo(1.5, 3);
    tab.lineTo(6, 3);
    tab.lineTo(7, 4.5);
    tab.closeSubpath();
    p.drawPath(tab);
    p.setBrush(body);
    p.drawRect(QRectF(1.5, 4.5, 13, 9));
}

void DrawPencil(QPainter& p, QPointF tip, double length) {
    // save and restore keep the rotation and pens from reaching later drawing.
    p.save();
    p.translate(tip);
    // After the turn the local x axis runs up and to the right from the tip; the point spans x 0
    // to 2, the body 2 to length. For Drafts, tip (6.5, 13.5) and length 9 put the far end near
    // (12.9, 7.1).
    p.rotate(-45);
    p.setPen(QPen(kOutline, 0.6));
    p.setBrush(QColor(0xF5, 0x9E, 0x0B));
    p.drawRect(QRectF(2, -1.2, length - 2, 2.4));
    p.setBrush(QColor(0xF3, 0xD9, 0xB1));
    QPolygonF point{QPointF(0, 0), QPointF(2, -1.2), QPointF(2, 1.2)};
    p.drawPolygon(point);
    p.restore();
}

void DrawEnvelope(QPainter& p, const QRectF& r) {
    p.setPen(QPen(kOutline, 0.6));
    p.setBrush(Qt::white);
    p.drawRect(r);
    // The flap lines meet half a unit below the centre.
    p.drawLine(r.topLeft(), QPointF(r.center().x(), r.center().y() + 0.5));
    p.drawLine(r.topRight(), QPointF(r.center().x(), r.center().y() + 0.5));
}

void DrawArrowRight(QPainter& p, QPointF from, double length, const QColor& color) {
    p.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap));
    const QPointF to(from.x() + length, from.y());
    p.drawLine(from, to);
    // Two 2.2-unit strokes back from the tip at 45 degrees form the head.
    p.drawLine(to, QPointF(to.x() - 2.2, to.y() - 2.2));
    p.drawLine(to, QPointF(to.x() - 2.2, to.y() + 2.2));
}

void DrawTick(QPainter& p, QPointF start, double size, const QColor& color) {
    p.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // A short stroke down and right, then a long one up: on the clipboard, start (5, 9) and size 6
    // give (7.1, 11.4), then (11, 6).
    QPolygonF tick{start, QPointF(start.x() + size * 0.35, start.y() + size * 0.4),
                   QPointF(start.x() + size, start.y() - size * 0.5)};
    p.drawPolyline(tick);
}

void DrawStoreEmblem(QPainter& p) {
    p.setPen(QPen(QColor(0xB4, 0x4D, 0x00), 0.8));
    p.setBrush(QColor(0xF9, 0x8C, 0x1E));
    p.drawEllipse(QRectF(1, 1, 14, 14));
    p.setPen(QPen(Qt::white, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(4.5, 4.5, 7, 7));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(7, 7, 2, 2));
}

void DrawCalendar(QPainter& p) {
    p.setPen(QPen(kOutline, 0.8));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 2.5, 13, 12));
    p.setBrush(QColor(0xD3, 0x2F, 0x2F));
    p.drawRect(QRectF(1.5, 2.5, 13, 3.5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x60, 0x60, 0x60));
    // A 3 by 4 grid of cells stepping 2.8 across and 2.2 down; the last column ends at 3 + 3 * 2.8
    // + 1.5 = 12.9, inside the frame's right edge at 14.5.
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 4; ++col) {
            p.drawRect(QRectF(3 + col * 2.8, 7.5 + row * 2.2, 1.5, 1.3));
        }
    }
}

void DrawJournal(QPainter& p) {
    p.setPen(QPen(QColor(0x1B, 0x5E, 0x20), 0.8));
    p.setBrush(QColor(0x43, 0xA0, 0x47));
    p.drawRect(QRectF(2.5, 1.5, 10, 13));
    p.setBrush(QColor(0x2E, 0x7D, 0x32));
    p.drawRect(QRectF(2.5, 1.5, 2, 13));
    p.setPen(QPen(kOutline, 0.7));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(6, 5.5, 8, 8));
    // Both lines start at (10, 9.5), the centre of the circle drawn just before.
    p.drawLine(QPointF(10, 9.5), QPointF(10, 7));
    p.drawLine(QPointF(10, 9.5), QPointF(12, 9.5));
}

void DrawNote(QPainter& p) {
    p.setPen(QPen(QColor(0xC9, 0xA2, 0x00), 0.8));
    p.setBrush(QColor(0xFF, 0xEB, 0x3B));
    // The five points cut off the lower-right corner, and the fold triangle is drawn on the note
    // just inside that cut edge.
    QPolygonF note{QPointF(2, 2), QPointF(14, 2), QPointF(14, 10.5), QPointF(10.5, 14),
                   QPointF(2, 14)};
    p.drawPolygon(note);
    p.setBrush(QColor(0xF0, 0xD0, 0x20));
    QPolygonF fold{QPointF(14, 10.5), QPointF(10.5, 10.5), QPointF(10.5, 14)};
    p.drawPolygon(fold);
    p.setPen(QPen(QColor(0xA0, 0x80, 0x00), 0.6));
    p.drawLine(QPointF(4, 5.5), QPointF(12, 5.5));
    p.drawLine(QPointF(4, 8), QPointF(12, 8));
}

void DrawClipboardWithTick(QPainter& p) {
    p.setPen(QPen(QColor(0x6D, 0x4C, 0x41), 0.8));
    p.setBrush(QColor(0xA1, 0x88, 0x7F));
    p.drawRect(QRectF(2.5, 2.5, 11, 12));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4, 4.5, 8, 8.5));
    p.setBrush(QColor(0x90, 0x90, 0x90));
    p.drawRect(QRectF(5.5, 1.5, 5, 2.5));
    DrawTick(p, QPointF(5, 9), 6, QColor(0xD3, 0x2F, 0x2F));
}

void DrawComputer(QPainter& p) {
    p.setPen(QPen(QColor(0x0D, 0x47, 0xA1), 0.8));
    p.setBrush(QColor(0x42, 0x8B, 0xE0));
    p.drawRect(QRectF(1.5, 2, 13, 9));
    p.setBrush(QColor(0xBB, 0xDE, 0xFB));
    p.drawRect(QRectF(3, 3.5, 10, 6));
    p.setBrush(QColor(0x42, 0x8B, 0xE0));
    p.drawRect(QRectF(6.5, 11, 3, 2));
    p.drawRect(QRectF(3.5, 13, 9, 1.5));
}

void DrawContactCard(QPainter& p) {
    p.setPen(QPen(kOutline, 0.8));
    p.setBrush(QColor(0xE3, 0xF2, 0xFD));
    p.drawRoundedRect(QRectF(1.5, 3, 13, 10), 1.2, 1.2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x54, 0x6E, 0x7A));
    p.drawEllipse(QRectF(3.3, 4.8, 3.4, 3.4));
    // Angles are in sixteenths of a degree, counterclockwise from three o'clock; 0 to 180 * 16
    // keeps the upper half of the circle, below the head.
    p.drawChord(QRectF(2.5, 8, 5, 5), 0, 180 * 16);
    p.setPen(QPen(QColor(0x54, 0x6E, 0x7A), 0.8));
    p.drawLine(QPointF(9, 6), QPointF(13, 6));
    p.drawLine(QPointF(9, 8.5), QPointF(13, 8.5));
    p.drawLine(QPointF(9, 11), QPointF(12, 11));
}

void DrawPageWithPencil(QPainter& p) {
    p.setPen(QPen(kOutline, 0.8));
    p.setBrush(Qt::white);
    QPolygonF page{QPointF(2.5, 1.5), QPointF(9.5, 1.5), QPointF(12.5, 4.5), QPointF(12.5, 14.5),
                   QPointF(2.5, 14.5)};
    p.drawPolygon(page);
    p.setPen(QPen(QColor(0x9E, 0x9E, 0x9E), 0.6));
    for (int line = 0; line < 4; ++line) {
        p.drawLine(QPointF(4, 5 + line * 2.2), QPointF(10, 5 + line * 2.2));
    }
    // The pencil's tip rests at (8, 14), near the page's bottom edge, with its body running up and
    // right.
    DrawPencil(p, QPointF(8, 14), 9);
}

void DrawNoSign(QPainter& p, const QRectF& r) {
    const QColor red(0xD3, 0x2F, 0x2F);
    p.setPen(QPen(red, 1.5));
    p.setBrush(Qt::white);
    p.drawEllipse(r);
    // The bar runs from top-left to bottom-right, inset by 18 % of the width: 1.26 units for the
    // 7-unit sign used on Junk.
    const double inset = r.width() * 0.18;
    p.drawLine(QPointF(r.left() + inset, r.top() + inset),
               QPointF(r.right() - inset, r.bottom() - inset));
}

void DrawMagnifier(QPainter& p, const QRectF& glass) {
    p.setPen(QPen(QColor(0x37, 0x47, 0x4F), 1.8, Qt::SolidLine, Qt::RoundCap));
    // The handle is drawn first so that the filled lens covers its inner end; it starts 35 % of
    // the lens size down and right of the centre and ends 2 units past the bottom-right corner.
    p.drawLine(glass.center() + QPointF(glass.width() * 0.35, glass.height() * 0.35),
               glass.bottomRight() + QPointF(2, 2));
    p.setPen(QPen(QColor(0x37, 0x47, 0x4F), 1.2));
    p.setBrush(QColor(0xE1, 0xF5, 0xFE));
    p.drawEllipse(glass);
}

void DrawRecycleBin(QPainter& p) {
    p.setPen(QPen(QColor(0x45, 0x5A, 0x64), 0.8));
    p.setBrush(QColor(0x90, 0xA4, 0xAE));
    QPolygonF bin{QPointF(3, 4), QPointF(13, 4), QPointF(12, 15), QPointF(4, 15)};
    p.drawPolygon(bin);
    p.drawRect(QRectF(2, 2.5, 12, 1.5));
    const QColor green(0x2E, 0x9D, 0x3E);
    p.setPen(QPen(green, 1.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    const QRectF loop(5, 6.5, 6, 6);
    // Three arcs, each ending in an arrowhead that points along the loop.
    for (const int startAngle : {30, 150, 270}) {
        p.setBrush(Qt::NoBrush);
        // Each arc covers 95 degrees, which leaves 25-degree gaps between arcs starting at 30, 150
        // and 270.
        p.drawArc(loop, startAngle * 16, 95 * 16);
        // The arrowhead sits at the arc's end angle, 125 degrees for the first arc; y is negated
        // because screen y grows downward, and the radius 3 is half the loop's width.
        const double end = qDegreesToRadians(double(startAngle + 95));
        const QPointF tip(loop.center().x() + 3 * std::cos(end),
                          loop.center().y() - 3 * std::sin(end));
        // This is the derivative of (cos, -sin), which points counterclockwise on screen; across
        // points away from the centre, so the head's base straddles the arc.
        const QPointF along(-std::sin(end), -std::cos(end)); // direction of travel on screen
        const QPointF across(std::cos(end), -std::sin(end));
        p.setBrush(green);
        p.drawPolygon(QPolygonF{tip + along * 1.6, tip + across * 1.2, tip - across * 1.2});
    }
}

void DrawRssEmblem(QPainter& p, const QRectF& r) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF5, 0x7C, 0x00));
    p.drawRoundedRect(r, 1.2, 1.2);
    p.setBrush(Qt::white);
    // The dot sits 1.6 units in from the bottom-left corner, and the arcs of radius 2.8 and 4.6
    // sweep the quarter above and to its right.
    const QPointF corner = r.bottomLeft() + QPointF(1.6, -1.6);
    p.drawEllipse(corner, 0.9, 0.9);
    p.setPen(QPen(Qt::white, 1.0));
    p.setBrush(Qt::NoBrush);
    for (const double radius : {2.8, 4.6}) {
        p.drawArc(QRectF(corner.x() - radius, corner.y() - radius, radius * 2, radius * 2), 0,
                  90 * 16);
    }
}

void DrawPicture(QPainter& p, int picture) {
    switch (picture) {
    case kPictureStore:
        DrawStoreEmblem(p);
        break;
    case kPictureCalendar:
        DrawCalendar(p);
        break;
    case kPictureDrafts:
        DrawFolder(p);
        DrawPencil(p, QPointF(6.5, 13.5), 9);
        break;
    case kPictureInbox:
        DrawFolder(p);
        DrawEnvelope(p, QRectF(5, 7.5, 8.5, 5.5));
        break;
    case kPictureJournal:
        DrawJournal(p);
        break;
    case kPictureNotes:
        DrawNote(p);
        break;
    case kPictureOutbox:
        DrawFolder(p);
        DrawArrowRight(p, QPointF(4.5, 9.5), 8, QColor(0x15, 0x65, 0xC0));
        break;
    case kPictureSentItems:
        DrawFolder(p);
        DrawEnvelope(p, QRectF(4, 7, 9.5, 6));
        p.setPen(QPen(QColor(0xB7, 0x1C, 0x1C), 0.4));
        p.setBrush(QColor(0xE5, 0x39, 0x35));
        p.drawRect(QRectF(10.8, 7.6, 2, 2));
        break;
    case kPictureTasks:
        DrawClipboardWithTick(p);
        break;
    case kPictureComputer:
        DrawComputer(p);
        break;
    case kPictureContacts:
        DrawContactCard(p);
        break;
    case kPictureSharedFolder:
        DrawFolder(p, QColor(0x64, 0xB5, 0xF6), QColor(0x1E, 0x63, 0xA8));
        DrawArrowRight(p, QPointF(4.5, 9.5), 8, QColor(0x2E, 0x9D, 0x3E));
        break;
    case kPicturePage:
        DrawPageWithPencil(p);
        break;
    case kPictureJunk:
        DrawFolder(p);
        DrawNoSign(p, QRectF(7.5, 7.5, 7, 7));
        break;
    case kPictureSearch:
        DrawFolder(p);
        DrawMagnifier(p, QRectF(6, 6.5, 5.5, 5.5));
        break;
    case kPictureDeletedItems:
        DrawRecycleBin(p);
        break;
    case kPictureRssFeeds:
        DrawFolder(p);
        DrawRssEmblem(p, QRectF(7.5, 7.5, 7, 7));
        break;
    default:
        // Any number without a case, out-of-range ones included, gets the plain folder.
        DrawFolder(p);
        break;
    }
}

QPixmap RenderPicture(int picture, int size) {
    QPixmap pixmap(size, size);
    // The fill keeps the area outside the drawing see-through, since a new QPixmap's contents are
    // undefined.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 32-pixel pixmap draws at scale 2, so every grid unit and pen width doubles.
    painter.scale(size / 16.0, size / 16.0);
    DrawPicture(painter, picture);
    return pixmap;
}

} // namespace

std::vector<QIcon> MakeFolderPictures() {
    std::vector<QIcon> pictures;
    pictures.reserve(kFolderPictureCount);
    // The vector's index is the picture number, from 0 to kFolderPictureCount - 1.
    for (int picture = 0; picture < kFolderPictureCount; ++picture) {
        QIcon icon;
        for (const int size : kPictureSizes) {
            // QIcon then picks the pixmap nearest the size asked for.
            icon.addPixmap(RenderPicture(picture, size));
        }
        pictures.push_back(icon);
    }
    return pictures;
}
