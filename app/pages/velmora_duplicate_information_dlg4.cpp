// The run page's own side: construction, the selection summary, the report, Close and Back,
// and the controls a run drives from its worker. The engine's members are under engine/.

#include "app/pages/velmora_duplicate_information_dlg4.h"

#include "app/pages/page_art.h"
#include "app/tessarine_app.h"
#include "engine/store/store_session.h"

#include <QThread>

namespace {

constexpr int kTemplateId = 179;
// How long positions from a worker gather before the bar shows the latest of them.
constexpr int kProgressCatchUpMs = 20;

bool IsSubFolderAction(const QString& actionText) {
    return actionText.compare(QStringLiteral("Copy to sub folder"), Qt::CaseInsensitive) == 0 ||
           actionText.compare(QStringLiteral("Move to sub folder"), Qt::CaseInsensitive) == 0;
}

} // namespace

CVelmoraDuplicateInformationDlg4::CVelmoraDuplicateInformationDlg4(CWizardPage* pParent)
    : CWizardPage(kTemplateId, pParent,
                  PageOptions().Back(IDC_BACK).CloseBusyText(kTextStopToClose)) {
    m_progressCatchUp.setSingleShot(true);
    m_progressCatchUp.setInterval(kProgressCatchUpMs);
    connect(&m_progressCatchUp, &QTimer::timeout, this,
            &CVelmoraDuplicateInformationDlg4::CatchUpProgressPos);
}

CVelmoraDuplicateInformationDlg4::~CVelmoraDuplicateInformationDlg4() {
    // The worker uses this page until its last step, also after Stop.
    WaitForWorker();
}

BOOL CVelmoraDuplicateInformationDlg4::OnInitDialog() {
    m_btnBack = GetDlgItem<QPushButton>(IDC_BACK);
    m_btnHelp = GetDlgItem<QPushButton>(IDC_HELP_BUTTON);
    m_menuHelp = m_btnHelp != nullptr ? m_btnHelp->menu() : nullptr;
    m_btnClose = GetDlgItem<QPushButton>(IDCANCEL);
    m_ctrlReport = GetDlgItem<CReportView>(1033);
    m_btnCaptionClose = GetDlgItem<QPushButton>(IDC_CAPTION_CLOSE);
    m_btnMinimize = GetDlgItem<QPushButton>(IDC_MINIMIZE);
    m_ctrlProgress = GetDlgItem<QProgressBar>(IDC_PROGRESS);
    m_btnStop = GetDlgItem<QPushButton>(1019);
    m_btnRunTask = GetDlgItem<QPushButton>(1034);

    SetButtonArt(1034, IDB_PNG_RUN_TASK,
                 QStringLiteral("Click Run task button to continue the process."));
    SetButtonArt(1019, IDB_PNG_STOP,
                 QStringLiteral("Click Stop button to stop the running process."));
    ConnectClicked(1034, &CVelmoraDuplicateInformationDlg4::OnClickedRunTask);
    ConnectClicked(1019, &CVelmoraDuplicateInformationDlg4::OnClickedStop);

    WriteSelectionSummary();

    m_ctrlProgress->hide();
    m_ctrlProgress->setValue(0);
    m_btnStop->hide();
    return TRUE;
}

void CVelmoraDuplicateInformationDlg4::ReportAndLog(const QString& strLine) {
    AppendReportLine(strLine);
    theApp.WriteLogLine(strLine);
}

void CVelmoraDuplicateInformationDlg4::WriteSelectionSummary() {
    ReportAndLog(QStringLiteral(" Selection summary to continue the process:"));
    if (theApp.m_nSourceMode == 2) {
        const QList<FileListRow> rows = theApp.ReadFileListRows();
        AppendReportLine(QStringLiteral(" Total number of pst files: %1").arg(rows.size()));
        for (const FileListRow& row : rows) {
            AppendReportLine(QStringLiteral(" File Name: ") + row.strPath);
        }
    } else {
        AppendReportLine(QStringLiteral(" Selected pst file: ") + theApp.m_strSinglePstPath);
    }
    if (theApp.m_nSearchScope == 1) {
        ReportAndLog(QStringLiteral("Search for duplicate items in same folder."));
    } else if (theApp.m_nSearchScope == 2) {
        ReportAndLog(QStringLiteral("Search for duplicate items across pst file."));
    }
    if (theApp.m_bDateFilter == 1) {
        ReportAndLog(QStringLiteral(" Remove duplicate items in selected date range."));
    }
    ReportAndLog(
        QStringLiteral(" Selection criteria to remove duplicate items on the basis of : ") +
        theApp.m_strCriteriaText);
    if (theApp.m_nOutputMode == 1) {
        ReportAndLog(
            QStringLiteral(" Remove duplicate items in new PST file, the output saving path is: ") +
            theApp.m_strOutputFolder);
    } else {
        ReportAndLog(QStringLiteral("Remove duplicate items in original pst file(s)"));
        ReportAndLog(QStringLiteral("Action to remove duplicate items: ") + theApp.m_strActionText);
        if (IsSubFolderAction(theApp.m_strActionText)) {
            ReportAndLog(QStringLiteral("Folder name: ") + theApp.m_strSubFolderName);
        }
    }
    if (theApp.m_bAddToProfile == 1) {
        ReportAndLog(QStringLiteral(
            "Attach pst file(s) in MS Outlook profile after removing the duplicate items."));
    }
}

void CVelmoraDuplicateInformationDlg4::AppendReportLine(QString strLine) {
    strLine += QLatin1Char('\n'); // the report's line end, "\r\n" in its text
    RunOnUiThread([this, &strLine] { m_ctrlReport->AppendText(strLine); });
}

QString CVelmoraDuplicateInformationDlg4::GetReportText() const {
    return m_ctrlReport->Text();
}

void CVelmoraDuplicateInformationDlg4::OnClickedClose() {
    // Refuses while the busy flag is set or the worker is still ending (see the page options).
    CWizardPage::OnClickedClose();
}

void CVelmoraDuplicateInformationDlg4::OnClickedBack() {
    // Refuses while the busy flag is set or the worker is still ending.
    CWizardPage::OnClickedBack();
}

void CVelmoraDuplicateInformationDlg4::SafeReleaseDispatch(CStoreSession* pSession) {
    if (pSession == nullptr) {
        return;
    }
    try {
        pSession->ReleaseDispatch();
        delete pSession;
    } catch (...) {
        // Nothing to report: the session is gone either way for the caller.
    }
}

void CVelmoraDuplicateInformationDlg4::ShowStopButton(bool bShow) {
    RunOnUiThread([this, bShow] { m_btnStop->setVisible(bShow); });
}

void CVelmoraDuplicateInformationDlg4::ShowProgressBar(bool bShow) {
    RunOnUiThread([this, bShow] { m_ctrlProgress->setVisible(bShow); });
}

void CVelmoraDuplicateInformationDlg4::EnableRunTask(bool bEnable) {
    RunOnUiThread([this, bEnable] { m_btnRunTask->setEnabled(bEnable); });
}

void CVelmoraDuplicateInformationDlg4::SetProgressRange(int nLower, int nUpper) {
    RunOnUiThread([this, nLower, nUpper] { m_ctrlProgress->setRange(nLower, nUpper); });
}

void CVelmoraDuplicateInformationDlg4::SetProgressPos(int nPos) {
    m_nProgressPos.store(nPos);
    if (QThread::currentThread() == thread()) {
        m_ctrlProgress->setValue(nPos);
        return;
    }
    // A scan moves the bar after every item. Waiting for the user-interface thread, or only
    // waking it, each time would cost more than the item itself; so a worker never waits, and
    // wakes it at most once per catch-up interval. The first position after a quiet spell is
    // shown at once, the later ones at the end of the interval, the latest winning.
    if (!m_bProgressPosQueued.exchange(true)) {
        QMetaObject::invokeMethod(
            this, [this] { ShowProgressPosAndCatchUpLater(); }, Qt::QueuedConnection);
    }
}

void CVelmoraDuplicateInformationDlg4::ShowProgressPosAndCatchUpLater() {
    m_ctrlProgress->setValue(m_nProgressPos.load());
    m_progressCatchUp.start();
}

void CVelmoraDuplicateInformationDlg4::CatchUpProgressPos() {
    // Cleared before the position is read: a position set after the read finds the flag
    // clear and queues an update of its own.
    m_bProgressPosQueued.store(false);
    m_ctrlProgress->setValue(m_nProgressPos.load());
}

int CVelmoraDuplicateInformationDlg4::GetProgressPos() {
    return m_nProgressPos.load();
}
