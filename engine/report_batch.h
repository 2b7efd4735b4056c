#pragma once
// Report lines and the progress position of a folder scan, handed to the run page in batches.
//
// Every call into the page from the worker waits for the user-interface thread. A scan that
// reports a line and moves the bar for each of many thousand items would spend most of its
// time waiting and keep the window busy; so the lines are gathered and appended together, with
// the latest progress position, at most every few tens of milliseconds. The report's text and
// the order of the lines stay exactly as line-by-line reporting gives them, and each line
// still reaches the report before it is written to the log file.

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

class CVelmoraDuplicateInformationDlg4;

class CReportBatch {
public:
    explicit CReportBatch(CVelmoraDuplicateInformationDlg4& page);
    ~CReportBatch();
    CReportBatch(const CReportBatch&) = delete;
    CReportBatch& operator=(const CReportBatch&) = delete;

    // A line for the report and the log, delivered with the next batch.
    void AddLine(const QString& strLine);
    // The progress position after an item; the page sees the latest one with each batch.
    void SetProgressPos(int nPos);
    // Hands over what is gathered when the batch is due.
    void FlushWhenDue();
    // Hands over what is gathered now (before any line that is reported directly).
    void Flush();

private:
    CVelmoraDuplicateInformationDlg4& m_page;
    QStringList m_arrLines;
    int m_nProgressPos = -1;
    QElapsedTimer m_sinceFlush;
};
