#include "app/pages/report_view.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace {

// Room between the frame and the text, as an edit control leaves it.
constexpr int kMargin = 3;
constexpr int kAutoScrollMs = 50;
// How often a report that keeps growing is drawn.
constexpr int kPaintIntervalMs = 40;
// A line longer than this is laid out only as far as it is needed, with this many characters
// more, so that the letters at the place needed are shaped as in the whole line.
constexpr qsizetype kWholeLineLength = 1000;
constexpr qsizetype kLayoutSlack = 64;

// Line breaks of any platform, as the report keeps them.
QString WithLineFeeds(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

bool IsWordChar(QChar ch) {
    return ch.isLetterOrNumber() || ch == u'_';
}

bool IsRightToLeft(QChar::Direction direction) {
    switch (direction) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirRLI:
        return true;
    default:
        return false;
    }
}

// Whether every character of `text` runs left to right: then where a character stands depends
// only on the characters before it, and the start of the line can be laid out alone.
bool RunsLeftToRight(QStringView text) {
    if (QtPrivate::isLatin1(text)) {
        return true;
    }
    for (qsizetype n = 0; n < text.size(); ++n) {
        char32_t code = text[n].unicode();
        if (QChar::isHighSurrogate(code) && n + 1 < text.size() && text[n + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text[n], text[n + 1]);
            ++n;
        }
        if (IsRightToLeft(QChar::direction(code))) {
            return false;
        }
    }
    return true;
}

void LayOutText(QTextLayout& layout, const QString& text, const QFont& font) {
    layout.setText(text);
    layout.setFont(font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setPosition({});
    }
    layout.endLayout();
}

} // namespace

CReportView::CReportView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    viewport()->setCursor(Qt::IBeamCursor);
    m_blink.setInterval(QApplication::cursorFlashTime() > 0 ? QApplication::cursorFlashTime() / 2
                                                            : 500);
    connect(&m_blink, &QTimer::timeout, this, [this] {
        m_bCaretShown = !m_bCaretShown;
        viewport()->update(CaretRect());
    });
    m_autoScroll.setInterval(kAutoScrollMs);
    connect(&m_autoScroll, &QTimer::timeout, this, &CReportView::ScrollTowardsPointer);
    m_paintTimer.setSingleShot(true);
    connect(&m_paintTimer, &QTimer::timeout, this, [this] {
        setUpdatesEnabled(true); // draws the report, its scroll bars included, once
        m_paintClock.start();
    });
    MeasureLatin1();
    UpdateScrollBars();
}

// ---- Text -----------------------------------------------------------------------------------

void CReportView::AppendText(const QString& text) {
    HoldDrawingBriefly();
    const qsizetype nLinesBefore = m_lines.LineCount();
    const ReportPos end = m_lines.End();
    const ReportPos after = m_lines.Replace(end, end, text);
    MeasureLines(end.nLine, after.nLine);
    m_undo.clear();
    m_redo.clear();
    m_anchor = m_caret = after;
    m_nPreferredX = -1;
    UpdateScrollBars();
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->value() + static_cast<int>(m_lines.LineCount() - nLinesBefore));
    RestartBlink();
    viewport()->update();
    Q_EMIT textChanged();
}

// A run appends a line for every folder and item and waits until it is in: drawn at each line,
// the report and its scroll bars would take more time than the run's own work. Lines that come
// in quick succession are drawn together, at most one interval later.
void CReportView::HoldDrawingBriefly() {
    if (m_paintTimer.isActive()) {
        return;
    }
    if (!m_paintClock.isValid() || m_paintClock.elapsed() >= kPaintIntervalMs) {
        m_paintClock.start();
        return;
    }
    setUpdatesEnabled(false);
    m_paintTimer.start(kPaintIntervalMs);
}

QString CReportView::Text() const {
    return m_lines.Text({}, m_lines.End(), u"\r\n");
}

void CReportView::clear() {
    m_lines.Clear();
    m_anchor = m_caret = {};
    m_undo.clear();
    m_redo.clear();
    m_nWidestLine = 0;
    UpdateScrollBars();
    viewport()->update();
    Q_EMIT textChanged();
}

QString CReportView::SelectedText() const {
    return m_lines.Text(SelectionStart(), SelectionEnd(), u"\n");
}

// Every change of the text but an append: one step that undo can take back. Characters typed
// one after the other are one step, as in other edits.
void CReportView::ApplyEdit(ReportPos from, ReportPos to, const QString& text, bool bTyped) {
    Edit edit{from, m_lines.Text(from, to, u"\n"), text, bTyped};
    if (edit.removed.isEmpty() && edit.inserted.isEmpty()) {
        return;
    }
    m_anchor = m_caret = m_lines.Replace(from, to, text);
    const bool bGoesOnTyping =
        bTyped && from == to && !m_undo.isEmpty() && m_undo.last().bTyped &&
        CReportLines::PosAfter(m_undo.last().from, m_undo.last().inserted) == from;
    if (bGoesOnTyping) {
        m_undo.last().inserted += text;
    } else {
        m_undo.append(std::move(edit));
    }
    m_redo.clear();
    ShowEdit(from);
}

// Undo selects what it put back; redo puts the caret after what it put in again.
void CReportView::TakeBack(QList<Edit>& taken, QList<Edit>& kept, bool bUndo) {
    if (taken.isEmpty()) {
        return;
    }
    Edit edit = taken.takeLast();
    const QString& now = bUndo ? edit.inserted : edit.removed;
    const QString& before = bUndo ? edit.removed : edit.inserted;
    m_caret = m_lines.Replace(edit.from, CReportLines::PosAfter(edit.from, now), before);
    m_anchor = bUndo ? edit.from : m_caret;
    const ReportPos changed = edit.from;
    kept.append(std::move(edit));
    ShowEdit(changed);
}

// The lines from `from` to the caret have changed.
void CReportView::ShowEdit(ReportPos from) {
    MeasureLines(from.nLine, m_caret.nLine);
    m_nPreferredX = -1;
    UpdateScrollBars();
    EnsureCaretVisible();
    viewport()->update();
    Q_EMIT textChanged();
}

void CReportView::ReplaceSelection(const QString& text, bool bTyped) {
    ApplyEdit(SelectionStart(), SelectionEnd(), text, bTyped);
}

void CReportView::copy() const {
    if (HasSelection()) {
        QApplication::clipboard()->setText(SelectedText());
    }
}

void CReportView::cut() {
    if (HasSelection()) {
        copy();
        ReplaceSelection({});
    }
}

void CReportView::paste() {
    const QString text = QApplication::clipboard()->text();
    if (!text.isEmpty()) {
        ReplaceSelection(WithLineFeeds(text));
    }
}

void CReportView::deleteSelection() {
    ReplaceSelection({});
}

void CReportView::undo() {
    TakeBack(m_undo, m_redo, true);
}

void CReportView::redo() {
    TakeBack(m_redo, m_undo, false);
}

void CReportView::selectAll() {
    m_anchor = {};
    m_caret = m_lines.End();
    viewport()->update();
}

// The widest line only grows: a line that is edited narrower leaves the range as it was.
void CReportView::MeasureLines(qsizetype nFirst, qsizetype nLast) {
    const QFontMetricsF metrics(font());
    qreal widest = m_nWidestLine;
    for (qsizetype nLine = nFirst; nLine <= nLast; ++nLine) {
        widest = std::max(widest, LineWidth(m_lines.Line(nLine), metrics));
    }
    m_nWidestLine = static_cast<int>(std::ceil(widest));
}

// A run writes a line for every item, and shaping each of them would cost the window more
// than all else it does for the line. A line of Latin-1 letters is measured as the sum of its
// letters' widths, which is never less than the line's drawn width: the font can only pull
// letters closer together (kerning). Any other line is measured as it is drawn.
qreal CReportView::LineWidth(const QString& line, const QFontMetricsF& metrics) const {
    qreal width = 0;
    for (const QChar ch : line) {
        if (ch.unicode() < 0x20 || ch.unicode() >= m_latin1Widths.size()) {
            return metrics.horizontalAdvance(line);
        }
        width += m_latin1Widths[ch.unicode()];
    }
    return width;
}

void CReportView::MeasureLatin1() {
    const QFontMetricsF metrics(font());
    for (std::size_t nCode = 0; nCode < m_latin1Widths.size(); ++nCode) {
        m_latin1Widths[nCode] = metrics.horizontalAdvance(QChar(static_cast<char16_t>(nCode)));
    }
}

// ---- Positions ------------------------------------------------------------------------------

ReportPos CReportView::Clamped(ReportPos pos) const {
    pos.nLine = std::clamp<qsizetype>(pos.nLine, 0, m_lines.LineCount() - 1);
    pos.nColumn = std::clamp<qsizetype>(pos.nColumn, 0, m_lines.Line(pos.nLine).size());
    return pos;
}

// One character on (or back), across line ends; surrogate pairs count as one character.
ReportPos CReportView::NextPos(ReportPos pos, int nStep) const {
    const QString line = m_lines.Line(pos.nLine);
    if (nStep > 0) {
        if (pos.nColumn < line.size()) {
            const bool bPair = line.at(pos.nColumn).isHighSurrogate() &&
                               pos.nColumn + 1 < line.size() &&
                               line.at(pos.nColumn + 1).isLowSurrogate();
            return {pos.nLine, pos.nColumn + (bPair ? 2 : 1)};
        }
        return pos.nLine + 1 < m_lines.LineCount() ? ReportPos{pos.nLine + 1, 0} : pos;
    }
    if (pos.nColumn > 0) {
        const bool bPair = pos.nColumn >= 2 && line.at(pos.nColumn - 1).isLowSurrogate() &&
                           line.at(pos.nColumn - 2).isHighSurrogate();
        return {pos.nLine, pos.nColumn - (bPair ? 2 : 1)};
    }
    return pos.nLine > 0 ? ReportPos{pos.nLine - 1, m_lines.Line(pos.nLine - 1).size()} : pos;
}

ReportPos CReportView::WordStart(ReportPos pos) const {
    const QString line = m_lines.Line(pos.nLine);
    while (pos.nColumn > 0 && IsWordChar(line.at(pos.nColumn - 1))) {
        --pos.nColumn;
    }
    return pos;
}

ReportPos CReportView::WordEnd(ReportPos pos) const {
    const QString line = m_lines.Line(pos.nLine);
    while (pos.nColumn < line.size() && IsWordChar(line.at(pos.nColumn))) {
        ++pos.nColumn;
    }
    return pos;
}

// Lays out line `nLine` as far as it is needed: past column `nColumn` and past `reachX` pixels.
// Laying out shapes all the text it is given, and a line can be many screens wide (the path of
// a deeply nested folder), while the view needs only its part on screen. A line with letters
// that run right to left is laid out whole, as they move the letters around them. Returns
// whether the whole line was laid out.
bool CReportView::LayOutLine(QTextLayout& layout, qsizetype nLine, qreal reachX,
                             qsizetype nColumn) const {
    const QString line = m_lines.Line(nLine);
    if (line.size() <= kWholeLineLength || !RunsLeftToRight(line)) {
        LayOutText(layout, line, font());
        return true;
    }
    qsizetype nLength = nColumn + kLayoutSlack +
                        static_cast<qsizetype>(std::max<qreal>(reachX, 0) /
                                               std::max(1, fontMetrics().averageCharWidth()));
    for (;; nLength *= 2) {
        if (nLength >= line.size()) {
            LayOutText(layout, line, font());
            return true;
        }
        if (line.at(nLength - 1).isHighSurrogate()) {
            ++nLength;
        }
        LayOutText(layout, line.first(nLength), font());
        // Enough when well more than a few characters follow the place at `reachX`.
        if (layout.lineCount() > 0 &&
            nLength - layout.lineAt(0).xToCursor(reachX) > kLayoutSlack / 2) {
            return false;
        }
    }
}

qreal CReportView::ColumnX(qsizetype nLine, qsizetype nColumn) const {
    QTextLayout layout;
    LayOutLine(layout, nLine, 0, nColumn);
    return layout.lineCount() > 0 ? layout.lineAt(0).cursorToX(static_cast<int>(nColumn)) : 0;
}

int CReportView::LineHeight() const {
    return fontMetrics().lineSpacing();
}

int CReportView::VisibleLines() const {
    return std::max(1, (viewport()->height() - 2 * kMargin) / LineHeight());
}

int CReportView::FirstVisibleLine() const {
    return verticalScrollBar()->value();
}

QPoint CReportView::PointOf(ReportPos pos) const {
    const int nX = kMargin - horizontalScrollBar()->value() +
                   static_cast<int>(std::lround(ColumnX(pos.nLine, pos.nColumn)));
    const int nY = kMargin + static_cast<int>(pos.nLine - FirstVisibleLine()) * LineHeight();
    return {nX, nY};
}

QRect CReportView::CaretRect() const {
    return QRect(PointOf(m_caret) - QPoint(1, 0), QSize(3, LineHeight()));
}

ReportPos CReportView::PosAt(const QPoint& point) const {
    const qsizetype nLine = std::clamp<qsizetype>(
        FirstVisibleLine() + static_cast<qsizetype>(std::floor(
                                 static_cast<double>(point.y() - kMargin) / LineHeight())),
        0, m_lines.LineCount() - 1);
    const qreal x = point.x() - kMargin + horizontalScrollBar()->value();
    QTextLayout layout;
    LayOutLine(layout, nLine, x);
    const int nColumn = layout.lineCount() > 0 ? layout.lineAt(0).xToCursor(x) : 0;
    return {nLine, nColumn};
}

// ---- Scrolling ------------------------------------------------------------------------------

void CReportView::UpdateScrollBars() {
    const int nVisible = VisibleLines();
    const auto nLines = static_cast<int>(std::min<qsizetype>(m_lines.LineCount(), INT_MAX));
    verticalScrollBar()->setRange(0, std::max(0, nLines - nVisible));
    verticalScrollBar()->setPageStep(nVisible);
    verticalScrollBar()->setSingleStep(1);
    const int nWidth = viewport()->width();
    // Room for the caret after the end of the widest line.
    horizontalScrollBar()->setRange(0, std::max(0, m_nWidestLine + 2 * kMargin + 1 - nWidth));
    horizontalScrollBar()->setPageStep(nWidth);
    horizontalScrollBar()->setSingleStep(fontMetrics().averageCharWidth());
}

void CReportView::EnsureCaretVisible() {
    QScrollBar* vbar = verticalScrollBar();
    if (m_caret.nLine < vbar->value()) {
        vbar->setValue(static_cast<int>(m_caret.nLine));
    } else if (m_caret.nLine >= vbar->value() + VisibleLines()) {
        vbar->setValue(static_cast<int>(m_caret.nLine) - VisibleLines() + 1);
    }
    QScrollBar* hbar = horizontalScrollBar();
    const int nX = static_cast<int>(std::lround(ColumnX(m_caret.nLine, m_caret.nColumn)));
    const int nWidth = viewport()->width() - 2 * kMargin - 1;
    if (nX < hbar->value()) {
        hbar->setValue(nX);
    } else if (nX > hbar->value() + nWidth) {
        hbar->setValue(nX - nWidth);
    }
}

void CReportView::scrollContentsBy(int, int) {
    viewport()->update();
}

// While a drag selection is held outside the text, the text moves under the pointer.
void CReportView::ScrollTowardsPointer() {
    if (!m_bSelecting) {
        m_autoScroll.stop();
        return;
    }
    const QPoint point = viewport()->mapFromGlobal(QCursor::pos());
    const QRect area = viewport()->rect();
    if (point.y() < area.top()) {
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    } else if (point.y() > area.bottom()) {
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    }
    if (point.x() < area.left()) {
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    } else if (point.x() > area.right()) {
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    }
    if (!area.contains(point)) {
        MoveCaret(PosAt(point), true);
    }
}

// ---- Caret ----------------------------------------------------------------------------------

void CReportView::MoveCaret(ReportPos pos, bool bKeepAnchor) {
    m_caret = Clamped(pos);
    if (!bKeepAnchor) {
        m_anchor = m_caret;
    }
    EnsureCaretVisible();
    RestartBlink();
    viewport()->update();
}

void CReportView::RestartBlink() {
    m_bCaretShown = hasFocus();
    if (hasFocus()) {
        m_blink.start();
    }
}

void CReportView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    RestartBlink();
    viewport()->update();
}

void CReportView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    m_blink.stop();
    m_bCaretShown = false;
    viewport()->update();
}

// ---- Keys -----------------------------------------------------------------------------------

bool CReportView::event(QEvent* event) {
    // The edit's own keys are not shortcuts of the page while the report has the focus.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        for (const auto standard :
             {QKeySequence::SelectAll, QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste,
              QKeySequence::Undo, QKeySequence::Redo, QKeySequence::Delete,
              QKeySequence::MoveToStartOfDocument, QKeySequence::MoveToEndOfDocument,
              QKeySequence::SelectStartOfDocument, QKeySequence::SelectEndOfDocument}) {
            if (key->matches(standard)) {
                event->accept();
                return true;
            }
        }
        if (!key->text().isEmpty() && key->text().at(0).isPrint() &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void CReportView::keyPressEvent(QKeyEvent* event) {
    if (HandleEditKey(event) || HandleMoveKey(event)) {
        event->accept();
        return;
    }
    const QString text = event->text();
    if (!text.isEmpty() && text.at(0).isPrint() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        ReplaceSelection(text, true);
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

bool CReportView::HandleEditKey(QKeyEvent* event) {
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
    } else if (event->matches(QKeySequence::Copy)) {
        copy();
    } else if (event->matches(QKeySequence::Cut)) {
        cut();
    } else if (event->matches(QKeySequence::Paste)) {
        paste();
    } else if (event->matches(QKeySequence::Undo)) {
        undo();
    } else if (event->matches(QKeySequence::Redo)) {
        redo();
    } else if (event->key() == Qt::Key_Backspace || event->matches(QKeySequence::Delete)) {
        if (!HasSelection()) {
            m_anchor = NextPos(m_caret, event->key() == Qt::Key_Backspace ? -1 : 1);
        }
        ReplaceSelection({});
    } else {
        return false;
    }
    return true;
}

bool CReportView::HandleMoveKey(QKeyEvent* event) {
    struct Move {
        QKeySequence::StandardKey move;
        QKeySequence::StandardKey select;
    };
    static const Move kMoves[] = {
        {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar},
        {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar},
        {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord},
        {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord},
        {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine},
        {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine},
        {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage},
        {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage},
        {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine},
        {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine},
        {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument},
        {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument},
    };
    const auto found = std::find_if(std::begin(kMoves), std::end(kMoves), [event](const Move& m) {
        return event->matches(m.move) || event->matches(m.select);
    });
    if (found == std::end(kMoves)) {
        return false;
    }
    const bool bSelect = event->matches(found->select);
    const bool bVertical = found->move == QKeySequence::MoveToNextLine ||
                           found->move == QKeySequence::MoveToPreviousLine ||
                           found->move == QKeySequence::MoveToNextPage ||
                           found->move == QKeySequence::MoveToPreviousPage;
    if (!bVertical) {
        m_nPreferredX = -1;
    } else if (m_nPreferredX < 0) {
        m_nPreferredX = static_cast<int>(std::lround(ColumnX(m_caret.nLine, m_caret.nColumn)));
    }
    ReportPos pos = m_caret;
    switch (found->move) {
    case QKeySequence::MoveToNextChar:
    case QKeySequence::MoveToPreviousChar: {
        const int nStep = found->move == QKeySequence::MoveToNextChar ? 1 : -1;
        // An arrow without Shift ends a selection at its side, as edits do.
        if (!bSelect && HasSelection()) {
            pos = nStep > 0 ? SelectionEnd() : SelectionStart();
        } else {
            pos = NextPos(pos, nStep);
        }
        break;
    }
    case QKeySequence::MoveToNextWord:
        pos = WordEnd(NextPos(pos, 1));
        break;
    case QKeySequence::MoveToPreviousWord:
        pos = WordStart(NextPos(pos, -1));
        break;
    case QKeySequence::MoveToStartOfLine:
        pos.nColumn = 0;
        break;
    case QKeySequence::MoveToEndOfLine:
        pos.nColumn = m_lines.Line(pos.nLine).size();
        break;
    case QKeySequence::MoveToStartOfDocument:
        pos = {};
        break;
    case QKeySequence::MoveToEndOfDocument:
        pos = m_lines.End();
        break;
    default: {
        const qsizetype nLines = found->move == QKeySequence::MoveToNextLine       ? 1
                                 : found->move == QKeySequence::MoveToPreviousLine ? -1
                                 : found->move == QKeySequence::MoveToNextPage     ? VisibleLines()
                                                                               : -VisibleLines();
        pos.nLine = std::clamp<qsizetype>(pos.nLine + nLines, 0, m_lines.LineCount() - 1);
        QTextLayout layout;
        LayOutLine(layout, pos.nLine, m_nPreferredX);
        pos.nColumn = layout.lineCount() > 0 ? layout.lineAt(0).xToCursor(m_nPreferredX) : 0;
        break;
    }
    }
    const int nPreferredX = m_nPreferredX;
    MoveCaret(pos, bSelect);
    m_nPreferredX = nPreferredX;
    return true;
}

// ---- Mouse ----------------------------------------------------------------------------------

// The report takes every press and move of the mouse: a drag selects text and never reaches
// the page, which would move.
void CReportView::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const ReportPos pos = PosAt(event->position().toPoint());
    m_nPreferredX = -1;
    MoveCaret(pos, event->modifiers() & Qt::ShiftModifier);
    m_bSelecting = true;
}

void CReportView::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (!m_bSelecting || !(event->buttons() & Qt::LeftButton)) {
        return;
    }
    MoveCaret(PosAt(event->position().toPoint()), true);
    if (!viewport()->rect().contains(event->position().toPoint())) {
        m_autoScroll.start();
    }
}

void CReportView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton) {
        m_bSelecting = false;
        m_autoScroll.stop();
    }
}

void CReportView::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const ReportPos pos = PosAt(event->position().toPoint());
    m_anchor = WordStart(pos);
    m_caret = WordEnd(pos);
    m_bSelecting = false;
    viewport()->update();
}

// The edit's menu, as every edit has it.
QMenu* CReportView::CreateContextMenu() {
    auto* menu = new QMenu(this);
    const auto add = [this, menu](const QString& text, const char* name, QKeySequence keys,
                                  bool bEnabled, auto slot) {
        QAction* action = menu->addAction(text, this, slot);
        action->setShortcut(keys);
        action->setObjectName(QLatin1String(name));
        action->setEnabled(bEnabled);
    };
    const bool bCanPaste = !QApplication::clipboard()->text().isEmpty();
    add(tr("&Undo"), "edit-undo", QKeySequence::Undo, !m_undo.isEmpty(), &CReportView::undo);
    add(tr("&Redo"), "edit-redo", QKeySequence::Redo, !m_redo.isEmpty(), &CReportView::redo);
    menu->addSeparator();
    add(tr("Cu&t"), "edit-cut", QKeySequence::Cut, HasSelection(), &CReportView::cut);
    add(tr("&Copy"), "edit-copy", QKeySequence::Copy, HasSelection(), &CReportView::copy);
    add(tr("&Paste"), "edit-paste", QKeySequence::Paste, bCanPaste, &CReportView::paste);
    add(tr("Delete"), "edit-delete", QKeySequence(), HasSelection(), &CReportView::deleteSelection);
    menu->addSeparator();
    add(tr("Select All"), "select-all", QKeySequence::SelectAll,
        m_lines.LineCount() > 1 || !m_lines.Line(0).isEmpty(), &CReportView::selectAll);
    return menu;
}

void CReportView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = CreateContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

// ---- Drawing --------------------------------------------------------------------------------

void CReportView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Text));
    const int nHeight = LineHeight();
    const int nX = kMargin - horizontalScrollBar()->value();
    const qsizetype nFirst = FirstVisibleLine();
    const qsizetype nLast = std::min(m_lines.LineCount(), nFirst + VisibleLines() + 1);
    const ReportPos selStart = SelectionStart();
    const ReportPos selEnd = SelectionEnd();
    QTextCharFormat selected;
    selected.setBackground(palette().brush(QPalette::Highlight));
    selected.setForeground(palette().brush(QPalette::HighlightedText));
    // Lines are laid out as far as the right edge of the view.
    const qreal reachX = horizontalScrollBar()->value() + viewport()->width();
    int nY = kMargin;
    for (qsizetype nLine = nFirst; nLine < nLast; ++nLine, nY += nHeight) {
        QTextLayout layout;
        const bool bWholeLine = LayOutLine(layout, nLine, reachX);
        const qsizetype nLaidOut = layout.text().size();
        QList<QTextLayout::FormatRange> selections;
        if (HasSelection() && nLine >= selStart.nLine && nLine <= selEnd.nLine) {
            const qsizetype nStart = nLine == selStart.nLine ? selStart.nColumn : 0;
            const qsizetype nEnd = nLine == selEnd.nLine ? selEnd.nColumn : nLaidOut;
            if (nStart < nLaidOut) {
                selections.append({static_cast<int>(nStart),
                                   static_cast<int>(std::min(nEnd, nLaidOut) - nStart), selected});
            }
            // A selected line end shows as one blank, as in other edits.
            if (nLine != selEnd.nLine && bWholeLine) {
                const qreal endX = layout.lineCount() > 0 ? layout.lineAt(0).naturalTextWidth() : 0;
                painter.fillRect(QRectF(nX + endX, nY, fontMetrics().averageCharWidth(), nHeight),
                                 selected.background());
            }
        }
        layout.draw(&painter, QPointF(nX, nY), selections);
        // A caret past the part laid out stands past the right edge.
        if (m_bCaretShown && nLine == m_caret.nLine && m_caret.nColumn <= nLaidOut) {
            layout.drawCursor(&painter, QPointF(nX, nY), static_cast<int>(m_caret.nColumn));
        }
    }
}

void CReportView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void CReportView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        MeasureLatin1();
        m_nWidestLine = 0;
        MeasureLines(0, m_lines.LineCount() - 1);
        UpdateScrollBars();
    }
}
