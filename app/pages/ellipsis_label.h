#pragma once
// Static text cut with an ellipsis: the text is wrapped into as many lines as the label's
// height holds (at word boundaries where it can, anywhere inside a long word such as a path),
// and the last line that fits ends in "..." when text is left over.

#include <QLabel>

class CEllipsisLabel : public QLabel {
    Q_OBJECT
public:
    explicit CEllipsisLabel(QWidget* pParent = nullptr) : QLabel(pParent) {}

protected:
    void paintEvent(QPaintEvent* event) override;
};
