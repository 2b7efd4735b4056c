#include "engine/report_batch.h"

#include "app/pages/velmora_duplicate_information_dlg4.h"
#include "app/tessarine_app.h"

namespace {

// Long enough that a batch carries many lines, short enough that the report and the bar
// still move smoothly to the eye.
constexpr qint64 kBatchMilliseconds = 50;

} // namespace

CReportBatch::CReportBatch(CVelmoraDuplicateInformationDlg4& page) : m_page(page) {
    m_sinceFlush.start();
}

CReportBatch::~CReportBatch() {
    Flush();
}

void CReportBatch::AddLine(const QString& strLine) {
    m_arrLines.append(strLine);
}

void CReportBatch::SetProgressPos(int nPos) {
    m_nProgressPos = nPos;
}

void CReportBatch::FlushWhenDue() {
    if (m_sinceFlush.elapsed() >= kBatchMilliseconds)
        Flush();
}

void CReportBatch::Flush() {
    m_sinceFlush.restart();
    if (m_arrLines.isEmpty() && m_nProgressPos < 0)
        return;
    const QStringList arrLines = std::exchange(m_arrLines, {});
    const int nProgressPos = std::exchange(m_nProgressPos, -1);
    // One trip to the user-interface thread for the whole batch: the lines go into the report
    // as one text with a line break between them, which leaves the report exactly as one
    // append per line would, and scrolls it once.
    m_page.RunOnUiThread([this, &arrLines, nProgressPos] {
        if (!arrLines.isEmpty())
            m_page.AppendReportLine(arrLines.join(QLatin1Char('\n')));
        if (nProgressPos >= 0)
            m_page.SetProgressPos(nProgressPos);
    });
    for (const QString& strLine : arrLines)
        theApp.WriteLogLine(strLine);
}
