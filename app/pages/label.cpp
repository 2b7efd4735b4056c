/*
 * Gives the ellipsis label a link look and turns a left press into labelClicked(); presses of
 * other buttons go to the base handler.
 */
#include "app/pages/label.h"

#include <QMouseEvent>

void CLabel::SetLinkMode(const QColor& color) {
    QPalette linkPalette = palette();
    linkPalette.setColor(QPalette::WindowText, color);
    setPalette(linkPalette);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    setAutoFillBackground(false);
    setCursor(Qt::PointingHandCursor);
}

void CLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        Q_EMIT labelClicked();
        // A left press is accepted here and returns before reaching CEllipsisLabel.
        event->accept();
        return;
    }
    CEllipsisLabel::mousePressEvent(event);
}
