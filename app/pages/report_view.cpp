#include "app/pages/report_view.h"

#include <QEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace {

// Room between the frame and the text, as an edit control leaves it.
constexpr int kMargin = 3;

} // namespace

CReportView::CReportView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    UpdateScrollBars();
}

void CReportView::AppendLines(QStringView text) {
    const qsizetype nAdded = m_lines.AppendLines(text);
    MeasureLongestLine();
    UpdateScrollBars();
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->value() + static_cast<int>(nAdded));
    viewport()->update();
}

void CReportView::clear() {
    m_lines.Clear();
    m_nMeasuredLine = -1;
    m_nWidestLine = 0;
    UpdateScrollBars();
    viewport()->update();
}

int CReportView::LineHeight() const {
    return fontMetrics().lineSpacing();
}

int CReportView::VisibleLines() const {
    return std::max(1, (viewport()->height() - 2 * kMargin) / LineHeight());
}

// Only the line with the most characters is measured: measuring every line of a long run
// would cost more than drawing it.
void CReportView::MeasureLongestLine() {
    const qsizetype nLongest = m_lines.LongestLine();
    if (nLongest < 0 || nLongest == m_nMeasuredLine)
        return;
    m_nMeasuredLine = nLongest;
    m_nWidestLine =
        std::max(m_nWidestLine, fontMetrics().horizontalAdvance(m_lines.Line(nLongest)));
}

void CReportView::UpdateScrollBars() {
    const int nVisible = VisibleLines();
    const auto nLines = static_cast<int>(std::min<qsizetype>(m_lines.LineCount(), INT_MAX));
    verticalScrollBar()->setRange(0, std::max(0, nLines - nVisible));
    verticalScrollBar()->setPageStep(nVisible);
    verticalScrollBar()->setSingleStep(1);
    const int nWidth = viewport()->width();
    horizontalScrollBar()->setRange(0, std::max(0, m_nWidestLine + 2 * kMargin - nWidth));
    horizontalScrollBar()->setPageStep(nWidth);
    horizontalScrollBar()->setSingleStep(fontMetrics().averageCharWidth());
}

void CReportView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.setPen(Qt::black);
    const int nHeight = LineHeight();
    const int nAscent = fontMetrics().ascent();
    const int nX = kMargin - horizontalScrollBar()->value();
    const qsizetype nFirst = verticalScrollBar()->value();
    const qsizetype nLast = std::min(m_lines.LineCount(), nFirst + VisibleLines() + 1);
    int nY = kMargin;
    for (qsizetype nLine = nFirst; nLine < nLast; ++nLine, nY += nHeight)
        painter.drawText(nX, nY + nAscent, m_lines.Line(nLine));
}

void CReportView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void CReportView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_nMeasuredLine = -1;
        m_nWidestLine = 0;
        MeasureLongestLine();
        UpdateScrollBars();
    }
}
