#pragma once
// The run page's report: the lines of CReportLines, drawn one under the other, scrolled line
// by line. Only the lines on screen are drawn, and adding lines costs the same whether the
// report holds ten or a million, so a long run neither slows down nor stalls the window.

#include "app/pages/report_lines.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QTimer>

class CReportView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CReportView(QWidget* parent = nullptr);

    // Appends the lines of `text` ('\n' between lines) at the end and scrolls down by the
    // number of lines added.
    void AppendLines(QStringView text);
    // Every line followed by "\r\n".
    QString Text() const { return m_lines.Text(); }
    CReportLines& Lines() { return m_lines; }
    void clear();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int LineHeight() const;
    int VisibleLines() const;
    int NarrowestCharWidth() const;
    void MeasureLongestLine();
    void MeasureLongestLineSoon();
    void HoldDrawingBriefly();
    void UpdateScrollBars();

    CReportLines m_lines;
    qsizetype m_nMeasuredLine = -1;
    int m_nWidestLine = 0; // pixels
    QElapsedTimer m_measureClock;
    QTimer m_measureTimer;
    QElapsedTimer m_paintClock;
    QTimer m_paintTimer;
};
