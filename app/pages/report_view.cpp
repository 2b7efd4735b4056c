#include "app/pages/report_view.h"

#include <QEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace {

// Room between the frame and the text, as an edit control leaves it.
constexpr int kMargin = 3;
// How often a report that keeps getting longer lines measures its widest one.
constexpr int kMeasureIntervalMs = 100;
constexpr qsizetype kMeasuredAtOnceLength = 1000;
// How often a report that keeps growing is drawn.
constexpr int kPaintIntervalMs = 40;

} // namespace

CReportView::CReportView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    m_measureTimer.setSingleShot(true);
    m_measureTimer.setInterval(kMeasureIntervalMs);
    connect(&m_measureTimer, &QTimer::timeout, this, [this] {
        MeasureLongestLine();
        UpdateScrollBars();
    });
    m_paintTimer.setSingleShot(true);
    connect(&m_paintTimer, &QTimer::timeout, this, [this] {
        setUpdatesEnabled(true); // draws the report, its scroll bars included, once
        m_paintClock.start();
    });
    UpdateScrollBars();
}

// A run appends a line for every folder and waits until it is in: drawn at each line, the
// report and its scroll bars would take more time than the folders. Lines that come in quick
// succession are drawn together, at most one interval later.
void CReportView::HoldDrawingBriefly() {
    if (m_paintTimer.isActive())
        return;
    if (!m_paintClock.isValid() || m_paintClock.elapsed() >= kPaintIntervalMs) {
        m_paintClock.start();
        return;
    }
    setUpdatesEnabled(false);
    m_paintTimer.start(kPaintIntervalMs);
}

void CReportView::AppendLines(QStringView text) {
    HoldDrawingBriefly();
    const qsizetype nAdded = m_lines.AppendLines(text);
    MeasureLongestLineSoon();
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
    m_measureClock.start();
}

// Measuring shapes the line's text, in time that grows with its length. Long lines that each
// outgrow the last (the paths of a deep folder chain) would be measured one by one: they are
// measured at most once per interval, and the last of them always. A line up to a screen or
// so wide costs little, and the longest line can only grow that many times.
void CReportView::MeasureLongestLineSoon() {
    if (m_measureTimer.isActive())
        return;
    if (m_lines.LongestLength() <= kMeasuredAtOnceLength || !m_measureClock.isValid() ||
        m_measureClock.elapsed() >= kMeasureIntervalMs) {
        MeasureLongestLine();
        return;
    }
    m_measureTimer.start();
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
    // Only the start of a line that reaches the right edge is drawn: drawing shapes the whole
    // text, and a line can be many screens wide (the path of a deeply nested folder).
    const qsizetype nDrawnLength =
        (horizontalScrollBar()->value() + viewport()->width()) / NarrowestCharWidth() + 2;
    int nY = kMargin;
    for (qsizetype nLine = nFirst; nLine < nLast; ++nLine, nY += nHeight) {
        QString strLine = m_lines.Line(nLine);
        if (strLine.size() > nDrawnLength) {
            strLine.truncate(strLine.at(nDrawnLength - 1).isHighSurrogate() ? nDrawnLength - 1
                                                                            : nDrawnLength);
        }
        painter.drawText(nX, nY + nAscent, strLine);
    }
}

// The width of the narrowest of the usual characters. Only marks and joiners, which take no
// room of their own, are narrower: a line made of them alone is drawn cut short.
int CReportView::NarrowestCharWidth() const {
    int nNarrowest = fontMetrics().averageCharWidth();
    for (const QChar c : QStringLiteral("il.,:;'|!`"))
        nNarrowest = std::min(nNarrowest, fontMetrics().horizontalAdvance(c));
    return std::max(1, nNarrowest);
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
