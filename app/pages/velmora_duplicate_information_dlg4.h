#pragma once
// The run page: the last page of the wizard. It shows the selection summary, offers Run Task
// and Stop, and holds the progress bar and the report into which a run writes its lines.
//
// The class is shared with the engine: besides its controls it carries the run state of a
// run, and the engine's methods are members defined under engine/. The worker thread of a
// run receives the page as its only parameter and drives the controls only through the
// thread-safe methods below (each runs on the user-interface thread; a worker waits for it,
// except for SetProgressPos, which a worker calls for every item and which never waits).
// The page is never destroyed while its worker runs, also after Stop: Close and Back refuse
// while IsWorkerAlive(), and the destructor waits for the worker.

#include "app/pages/report_view.h"
#include "app/pages/wizard_page.h"
#include "engine/seen_keys.h"
#include "platform/com/ole_date_time.h"

#include <QProgressBar>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <atomic>

class CStoreSession;
class CStoreFolder;
class CStoreItem;
class CScanFailures;

// The four kinds of run, chosen by output mode (1 new files, 2 original files) and source
// mode (1 one file, 2 the file list).
enum class RunVariant { NewPstSingle, NewPstMulti, OriginalPstSingle, OriginalPstMulti };

class CVelmoraDuplicateInformationDlg4 : public CWizardPage {
    Q_OBJECT
public:
    explicit CVelmoraDuplicateInformationDlg4(CWizardPage* pParent);
    ~CVelmoraDuplicateInformationDlg4() override;

    // ---- Page side --------------------------------------------------------------------------
    // Appends the line and "\r\n" at the end of the report in black and scrolls the report by
    // the lines added. Safe from any thread.
    void AppendReportLine(QString strLine);
    // The report's text with "\r\n" line ends, as the report shows it.
    QString GetReportText() const;
    // Close (and the caption close button): refuses while a run is busy or its worker is still
    // ending; else the question, the product page and the program's exit.
    void OnClickedClose() override;
    // Back: refuses while a run is busy or its worker is still ending.
    void OnClickedBack() override;
    // Releases and deletes the session wrapper; null does nothing; swallows every exception.
    void SafeReleaseDispatch(CStoreSession* pSession);

    // ---- Controls for the worker, safe from any thread ---------------------------------------
    void ShowStopButton(bool bShow);
    void ShowProgressBar(bool bShow);
    void EnableRunTask(bool bEnable);
    void SetProgressRange(int nLower, int nUpper);
    // From a worker this never waits: the bar shows the latest position within a few tens of
    // milliseconds, and positions set meanwhile are folded into it.
    void SetProgressPos(int nPos);
    // The latest position set with SetProgressPos.
    int GetProgressPos();
    // Inherited and also safe from any thread: ShowMessage (a box owned by this page),
    // StartProgressAnimation / StopProgressAnimation (the page's ID_PROGRESS_TIMER),
    // StartWorker / IsWorkerAlive.

    // ---- Engine (defined under engine/) ------------------------------------------------------
    // Run Task: shows Stop, disables Run Task, sets the busy flag and starts the worker of the
    // run variant.
    void OnClickedRunTask();
    // Stop: asks "Do you want to stop the running process." and on Yes clears the busy flag.
    void OnClickedStop();
    // At the end of a run, before its completion box: the boxes about the run that are still
    // open close (the Stop question as No, the busy refusals of Close and Back as OK); every
    // other box stays for the user to answer. Safe from any thread.
    void CloseBoxesAboutTheRun();
    // The worker procedures; the parameter is the run page. 0 when the run cannot start.
    static unsigned NewPstSingleThreadProc(void* pParam);
    static unsigned NewPstMultiThreadProc(void* pParam);
    static unsigned OriginalPstSingleThreadProc(void* pParam);
    static unsigned OriginalPstMultiThreadProc(void* pParam);
    void ProbeStore(CStoreSession* pSession, QString strPstPath);
    // The folder scans: false when the folder could not be processed at all (it is missing, or
    // its items cannot be listed), with the reason in the thread's store failure record.
    bool ScanFolderInPlace(CStoreFolder& folder);
    bool ScanFolderToNewPst(CStoreSession* pSourceSession, CStoreSession* pOutputSession,
                            QString strFolderPath, QString strSourceRootPath);
    bool IsDateInRanges(COleDateTime dtValue);
    QString GetInternetHeader(CStoreItem& item);
    int EnumerateFolders(CStoreFolder* pFolder, int bTop);
    void CopyFolderTree(CStoreFolder* pSourceFolder, CStoreFolder* pOutputFolder);
    QString ReadProfileName(CStoreSession* pSession);
    static QString MakeUniqueOutputPath(QString strOutputFolder, QString strSourcePath);
    CStoreFolder CreateOutputPst(CStoreSession* pOutputSession, QString strOutputPath,
                                 QString strDisplayName);
    void AttachPstFilesToProfile(QString strProfileName, const QStringList& arrPaths,
                                 const QStringList& arrDisplayNames, RunVariant variant);

protected:
    BOOL OnInitDialog() override;

private:
    void WriteSelectionSummary();
    void ReportAndLog(const QString& strLine);
    // After a folder's lines: the line of the items it could not process, when there are any.
    void ReportScanFailures(const CScanFailures& failures);
    // The item of entry id `strEntryId` is one that this run moved or copied into its folder
    // (m_placedItems).
    bool WasPlacedByThisRun(const QString& strEntryId) const;
    void ShowProgressPosAndCatchUpLater();
    void CatchUpProgressPos();

public:
    // ---- Members, in declaration order ------------------------------------------------------
    QPushButton* m_btnBack = nullptr;    // 1030 "Back"
    QMenu* m_menuHelp = nullptr;         // the Help menu of m_btnHelp
    QPushButton* m_btnHelp = nullptr;    // 1008 "Help"
    QPushButton* m_btnClose = nullptr;   // 2 "Close"
    CReportView* m_ctrlReport = nullptr; // 1033 the report

    // Run state, used only by the run's worker (the page's constructor gives the start values).
    CStoreSession* m_pSourceSession = nullptr; // opens the source store files
    CStoreSession* m_pOutputSession = nullptr; // creates and fills the output files
    QString m_strProfileName;                  // the mail profile, when attaching
    // The result of the latest lookup in m_mapSeenKeys; meaningful only until the action or
    // insertion that follows it.
    CSeenKeyMap::iterator m_itLastKey;
    int m_nTotalItems = 0;        // item total of the current store file
    QStringList m_arrFolderPaths; // its folder paths, pre-order, root first
    // The keys seen in the current search scope, with the 1-based index of the first item seen
    // with each key within its folder.
    CSeenKeyMap m_mapSeenKeys;
    // The items of the current store file that this run moved or copied into one of its
    // folders: the in-place scan of that folder passes them by.
    CEntryIdSet m_placedItems;
    // Set when a folder reported items it could not process: the run does not claim success.
    bool m_bItemsFailed = false;
    // Folders of the current store file that a folder walk could not take in: those that
    // CopyFolderTree could not make in the output, each with every folder below it (set by
    // each tree copy), and those that EnumerateFolders could not list (added to, like the
    // item total).
    int m_nFoldersNotCopied = 0;
    int m_nFoldersNotListed = 0;

    QPushButton* m_btnCaptionClose = nullptr; // 1021
    QPushButton* m_btnMinimize = nullptr;     // 1018
    QProgressBar* m_ctrlProgress = nullptr;   // 1011, hidden while no run is busy
    QPushButton* m_btnStop = nullptr;         // 1019 "Stop", hidden while no run is busy
    QPushButton* m_btnRunTask = nullptr;      // 1034 "Run Task", disabled while a run is busy

private:
    std::atomic<int> m_nProgressPos{0}; // the latest position set
    // Set while an update of the bar is queued or catching up: a worker's positions then only
    // replace the latest one.
    std::atomic<bool> m_bProgressPosQueued{false};
    QTimer m_progressCatchUp;
};
