/*
 * Draws the program's button pictures and caption icons in code, and paints the header banner.
 * Each known resource number maps to a drawing function that works on a 32-unit square. PageImage
 * looks one up, picks colours from the target palette and renders it at three sizes into one icon,
 * with a disabled copy tinted from the same palette. CBannerWidget paints a gradient, an envelope
 * emblem and two lines of text sized from its own height, and picks the subtitle by the banner
 * number it was built with.
 */
#include "app/pages/page_art.h"

#include "app/pages/program_look.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>
#include <map>

namespace {

// All drawings use coordinates on a kSide-by-kSide square; PageImage scales the painter so that
// the same drawing fills 16, 32 or 64 pixels.
constexpr int kSide = 32;

// The colours of a picture: its ink is the buttons' text colour of the palette it lies on,
// and its signal colours keep 3:1 against that palette's button face, dark or light.
struct ArtColours {
    QColor ink;
    QColor green;
    QColor red;
    QColor blue;
};

// A face with lightness above 128 of 255 gets the darker signal set, and any other face gets the
// lighter set; the ink is always the palette's active button text colour.
ArtColours ColoursFor(const QPalette& palette) {
    const QColor ink = palette.color(QPalette::Active, QPalette::ButtonText);
    if (palette.color(QPalette::Active, QPalette::Button).lightness() > 128) {
        return {ink, QColor(0x1E, 0x7B, 0x34), QColor(0xB4, 0x23, 0x18), QColor(0x0B, 0x57, 0xB0)};
    }
    return {ink, QColor(0x4C, 0xC2, 0x6A), QColor(0xEE, 0x6A, 0x62), QColor(0x5A, 0xA9, 0xF0)};
}

using Drawing = std::function<void(QPainter&, const ArtColours&)>;

// Widths are in 32-unit space, so the default 3.2 becomes 1.6 pixels at size 16 and 6.4 at size
// 64.
QPen Stroke(const QColor& color, qreal width = 3.2) {
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A horizontal arrow on y=16. Pointing right, the shaft runs from 7 to 25 and the wings start at
// x=17; pointing left, everything is mirrored, with the wings starting at x=15.
void DrawArrow(QPainter& p, const QColor& color, bool bRight) {
    p.setPen(Stroke(color, 3.6));
    const qreal tip = bRight ? 25 : 7;
    const qreal tail = bRight ? 7 : 25;
    const qreal wing = bRight ? 17 : 15;
    p.drawLine(QPointF(tail, 16), QPointF(tip, 16));
    p.drawLine(QPointF(wing, 8), QPointF(tip, 16));
    p.drawLine(QPointF(wing, 24), QPointF(tip, 16));
}

// Two diagonals from (inset, inset) to the opposite corners; an inset of 10 keeps the cross within
// 10..22.
void DrawCross(QPainter& p, const QColor& color, qreal inset) {
    p.setPen(Stroke(color, 3.4));
    p.drawLine(QPointF(inset, inset), QPointF(kSide - inset, kSide - inset));
    p.drawLine(QPointF(kSide - inset, inset), QPointF(inset, kSide - inset));
}

// Built once on the first call and kept in a static. The keys are the resource numbers declared in
// page_art.h.
const std::map<int, Drawing>& Drawings() {
    static const std::map<int, Drawing> drawings = {
        {IDB_PNG_HELP,
         [](QPainter& p, const ArtColours& c) {
             p.setPen(Stroke(c.blue, 2.6));
             p.drawEllipse(QRectF(3, 3, 26, 26));
             QFont font = p.font();
             font.setPixelSize(19);
             font.setBold(true);
             p.setFont(font);
             p.setPen(c.ink);
             p.drawText(QRectF(3, 3, 26, 26), Qt::AlignCenter, QStringLiteral("?"));
         }},
        {IDB_PNG_CLOSE,
         [](QPainter& p, const ArtColours& c) {
             p.setPen(Stroke(c.red, 3.2));
             // Angles are in sixteenths of a degree. The arc starts at 120 degrees and sweeps 300,
             // which leaves a gap at the top where the line runs down to about the centre.
             p.drawArc(QRectF(5, 6, 22, 22), 120 * 16, 300 * 16);
             p.drawLine(QPointF(16, 3), QPointF(16, 16));
         }},
        {IDB_PNG_NEXT, [](QPainter& p, const ArtColours& c) { DrawArrow(p, c.blue, true); }},
        {IDB_PNG_BACK, [](QPainter& p, const ArtColours& c) { DrawArrow(p, c.blue, false); }},
        {IDB_PNG_ADD,
         [](QPainter& p, const ArtColours& c) {
             p.setPen(Stroke(c.green, 4));
             p.drawLine(QPointF(16, 6), QPointF(16, 26));
             p.drawLine(QPointF(6, 16), QPointF(26, 16));
         }},
        {IDB_PNG_REMOVE,
         [](QPainter& p, const ArtColours& c) {
             p.setPen(Stroke(c.red, 4));
             p.drawLine(QPointF(6, 16), QPointF(26, 16));
         }},
        {IDB_PNG_REMOVE_ALL,
         [](QPainter& p, const ArtColours& c) {
             p.setPen(Stroke(c.red, 3.4));
             for (const qreal y : {9.0, 16.0, 23.0}) {
                 p.drawLine(QPointF(6, y), QPointF(26, y));
             }
         }},
        {IDB_PNG_SEARCH,
         [](QPainter& p, const ArtColours& c) {
             p.setPen(Stroke(c.ink, 3));
             p.drawEllipse(QRectF(5, 5, 15, 15));
             p.setPen(Stroke(c.blue, 4.2));
             p.drawLine(QPointF(19, 19), QPointF(27, 27));
         }},
        {IDB_PNG_STOP,
         [](QPainter& p, const ArtColours& c) {
             p.setPen(Qt::NoPen);
             p.setBrush(c.red);
             p.drawRoundedRect(QRectF(7, 7, 18, 18), 3, 3);
         }},
        {IDB_PNG_RUN_TASK,
         [](QPainter& p, const ArtColours& c) {
             QPainterPath triangle;
             triangle.moveTo(9, 5);
             triangle.lineTo(26, 16);
             triangle.lineTo(9, 27);
             triangle.closeSubpath();
             p.setPen(Qt::NoPen);
             p.setBrush(c.green);
             p.drawPath(triangle);
         }},
        {IDI_CAPTION_MINIMIZE,
         [](QPainter& p, const ArtColours& c) {
             p.setPen(Stroke(c.ink, 3));
             p.drawLine(QPointF(9, 21), QPointF(23, 21));
         }},
        {IDI_CAPTION_CLOSE, [](QPainter& p, const ArtColours& c) { DrawCross(p, c.ink, 10); }},
    };
    return drawings;
}

} // namespace

QIcon PageImage(int nResourceId, const QPalette& palette) {
    const auto found = Drawings().find(nResourceId);
    // An unknown number gives an icon with no pixmaps.
    if (found == Drawings().end()) {
        return {};
    }
    const ArtColours colours = ColoursFor(palette);
    QIcon icon;
    for (const int size : {16, 32, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // Example: at 16 pixels the scale is 0.5, so the point (16,16) lands on (8,8).
        painter.scale(size / qreal(kSide), size / qreal(kSide));
        found->second(painter, colours);
        // The painter is ended before the pixmap is added to the icon and handed to
        // DisabledPicture, which paints on its own copy.
        painter.end();
        icon.addPixmap(pixmap);
        // Drawn here for the face it lies on: the style would tint it for the program's.
        icon.addPixmap(DisabledPicture(pixmap, palette), QIcon::Disabled);
    }
    return icon;
}

CBannerWidget::CBannerWidget(int nBitmapId, QWidget* pParent)
    : QWidget(pParent), m_nBitmapId(nBitmapId) {}

void CBannerWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // All sizes are derived from the height h. Example: h=60 makes the envelopes 33.6 high and
    // 43.68 wide.
    const QRectF area = rect();
    QLinearGradient band(area.topLeft(), area.bottomRight());
    band.setColorAt(0.0, QColor(0x10, 0x2A, 0x4C));
    band.setColorAt(0.6, QColor(0x1D, 0x4E, 0x7E));
    band.setColorAt(1.0, QColor(0x12, 0x1A, 0x2A));
    p.fillRect(area, band);

    // The emblem: two overlapping envelopes, one of them a faded copy.
    const qreal h = area.height();
    const qreal side = h * 0.56;
    const QRectF back(h * 0.30, h * 0.18, side * 1.3, side);
    // The front envelope is shifted right by 0.28 and down by 0.30 of the side, so it overlaps the
    // back one.
    const QRectF front = back.translated(side * 0.28, side * 0.30);
    // The faded back envelope is drawn first so that the opaque front one covers it; the two lines
    // from the top corners to the centre form the flap.
    for (const auto& [box, alpha] : {std::pair{back, 110}, std::pair{front, 255}}) {
        QColor paper(0xF4, 0xF6, 0xFA, alpha);
        p.setPen(QPen(QColor(0x0E, 0x22, 0x3C, alpha), 1.5));
        p.setBrush(paper);
        p.drawRoundedRect(box, 3, 3);
        p.drawLine(box.topLeft(), box.center());
        p.drawLine(box.topRight(), box.center());
    }

    QFont title = font();
    // Font sizes follow the height, with floors of 12 and 9 pixels. At h=60 the title is 20 pixels
    // and the tagline 10.
    title.setPixelSize(qMax(12, int(h * 0.34)));
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    // The text starts 0.35 h to the right of the front envelope. The title sits bottom-aligned
    // within the upper 62% and the tagline top-aligned from 64%, so the two lines meet near the
    // middle.
    const qreal textLeft = front.right() + h * 0.35;
    const QRectF titleBox(textLeft, 0, area.width() - textLeft, h * 0.62);
    p.drawText(titleBox, Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("Velmora Tessarine"));

    QFont tagline = font();
    tagline.setPixelSize(qMax(9, int(h * 0.17)));
    p.setFont(tagline);
    p.setPen(QColor(0xB8, 0xD4, 0xF0));
    // Only the About-banner number gets the short subtitle; any other number, the page banner
    // included, gets the long one.
    const QString subtitle = m_nBitmapId == IDB_ABOUT_BANNER
                                 ? QStringLiteral("Duplicate item remover")
                                 : QStringLiteral("Find and remove duplicate items in PST files");
    p.drawText(QRectF(textLeft, h * 0.64, area.width() - textLeft, h * 0.3),
               Qt::AlignLeft | Qt::AlignTop, subtitle);
}
