#pragma once
// The run page's report: a multi-line edit over CReportLines. The user places the caret,
// selects with the mouse or with Shift and the movement keys, copies, cuts, pastes, types and
// deletes, and undoes those edits; a run appends its lines at the end.
//
// A plain text edit of the toolkit keeps some two hundred bytes of bookkeeping for every line,
// and a layout for every line it has once shown, which a run of a million items cannot afford. This
// edit keeps each line as its bytes and lays out only the lines on screen, and of a line many
// screens wide only its part up to the right edge, so adding lines costs the same whether the
// report holds ten or a million. Lines that arrive in quick succession are drawn together. The
// pixel width of every line is measured once as it arrives, and the horizontal range reaches the
// end of the widest line there has been.

#include "app/pages/report_lines.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QTimer>
#include <array>

class QFontMetricsF;
class QMenu;
class QTextLayout;

class CReportView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CReportView(QWidget* parent = nullptr);

    // Appends `text` at the end in black, puts the caret after it and scrolls down by the
    // number of lines added. A '\n' in `text` starts a new line. What is appended cannot be
    // undone, nor can the edits before it.
    void AppendText(const QString& text);
    // The whole text with "\r\n" line ends, as the report shows it.
    QString Text() const;
    const CReportLines& Lines() const { return m_lines; }
    void clear();

    ReportPos CaretPos() const { return m_caret; }
    bool HasSelection() const { return m_anchor != m_caret; }
    QString SelectedText() const;
    // The caret's rectangle, and the top left of a place in the text, in the viewport.
    QRect CaretRect() const;
    QPoint PointOf(ReportPos pos) const;
    QMenu* CreateContextMenu();

public Q_SLOTS:
    void copy() const;
    void cut();
    void paste();
    void undo();
    void redo();
    void selectAll();
    void deleteSelection();

Q_SIGNALS:
    void textChanged();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // One step of the user's, with what it removed and what it put in its place.
    struct Edit {
        ReportPos from;
        QString removed;
        QString inserted;
        bool bTyped = false;
    };

    bool HandleEditKey(QKeyEvent* event);
    bool HandleMoveKey(QKeyEvent* event);
    void MoveCaret(ReportPos pos, bool bKeepAnchor);
    ReportPos Clamped(ReportPos pos) const;
    ReportPos NextPos(ReportPos pos, int nStep) const;
    ReportPos WordStart(ReportPos pos) const;
    ReportPos WordEnd(ReportPos pos) const;
    ReportPos PosAt(const QPoint& point) const;
    ReportPos SelectionStart() const { return std::min(m_anchor, m_caret); }
    ReportPos SelectionEnd() const { return std::max(m_anchor, m_caret); }
    void ReplaceSelection(const QString& text, bool bTyped = false);
    void ApplyEdit(ReportPos from, ReportPos to, const QString& text, bool bTyped);
    void TakeBack(QList<Edit>& taken, QList<Edit>& kept, bool bUndo);
    void ShowEdit(ReportPos from);
    void MeasureLines(qsizetype nFirst, qsizetype nLast);
    qreal LineWidth(const QString& line, const QFontMetricsF& metrics) const;
    void MeasureLatin1();
    bool LayOutLine(QTextLayout& layout, qsizetype nLine, qreal reachX,
                    qsizetype nColumn = 0) const;
    qreal ColumnX(qsizetype nLine, qsizetype nColumn) const;
    int LineHeight() const;
    int VisibleLines() const;
    int FirstVisibleLine() const;
    void UpdateScrollBars();
    void EnsureCaretVisible();
    void ScrollTowardsPointer();
    void RestartBlink();
    void HoldDrawingBriefly();

    CReportLines m_lines;
    ReportPos m_caret;
    ReportPos m_anchor;
    int m_nWidestLine = 0; // pixels
    std::array<qreal, 256> m_latin1Widths{};
    int m_nPreferredX = -1; // where Up and Down keep the caret, while they repeat
    QList<Edit> m_undo;
    QList<Edit> m_redo;
    bool m_bSelecting = false;
    bool m_bCaretShown = false;
    QTimer m_blink;
    QTimer m_autoScroll;
    QElapsedTimer m_paintClock;
    QTimer m_paintTimer;
};
