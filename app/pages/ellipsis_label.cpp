/*
 * Paints the text itself, wrapped line by line from the top, eliding the last line that fits when
 * text remains.
 */
#include "app/pages/ellipsis_label.h"

#include <QPainter>
#include <QStyle>
#include <QTextLayout>

void CEllipsisLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = contentsRect();
    const QFontMetrics metrics(font());
    painter.setPen(palette().color(foregroundRole()));
    painter.setFont(font());

    QTextLayout layout(text(), font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int y = area.top();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(area.width());
        // True when one more line would pass the bottom: with top 0, bottom 39 and line spacing
        // 15, y = 0 gives 30 > 40, false, and y = 15 gives 45 > 40, so the second line is the
        // last.
        const bool lastLineThatFits = y + 2 * metrics.lineSpacing() > area.bottom() + 1;
        // Then the rest of the text, from this line's start, is drawn on one line cut to the
        // width.
        if (lastLineThatFits && line.textStart() + line.textLength() < text().size()) {
            const QString rest = text().mid(line.textStart());
            painter.drawText(QPoint(area.left(), y + metrics.ascent()),
                             metrics.elidedText(rest, Qt::ElideRight, area.width()));
            break;
        }
        painter.drawText(QPoint(area.left(), y + metrics.ascent()),
                         text().mid(line.textStart(), line.textLength()));
        y += metrics.lineSpacing();
        if (lastLineThatFits) {
            break;
        }
    }
    layout.endLayout();
}
