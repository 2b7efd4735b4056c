#pragma once
// A clickable path label: shown as a link (colour, underline, hand cursor) and cut with an
// ellipsis; a left press reports labelClicked() to the page before the default press handling.

#include "app/pages/ellipsis_label.h"

class CLabel : public CEllipsisLabel {
    Q_OBJECT
public:
    explicit CLabel(QWidget* pParent = nullptr) : CEllipsisLabel(pParent) {}

    // Link look: text colour, underlined font and the hand cursor while the mouse is over it.
    void SetLinkMode(const QColor& color);

Q_SIGNALS:
    // The page handles it synchronously, before the press is passed on.
    void labelClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
