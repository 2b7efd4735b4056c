// The run driver: Run Task starts one worker thread per run, and that worker does the whole
// run. The four kinds of run share one skeleton (RunWorker) and differ only where their rules
// (VariantRules) say.

#include "engine/run_driver.h"

#include "app/tessarine_app.h"
#include "engine/folder_walks.h"
#include "engine/store/store_failures.h"
#include "engine/store/store_objects.h"
#include "platform/com/apartment.h"
#include "platform/com/ole_date_time.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

const QString kRegisterText =
    QStringLiteral("Please register redemption.dll to continue the saving process.");
const QString kMailServiceText =
    QStringLiteral("Please install MS Outlook(2000,2003,2007,2010 or higher version) and "
                   "configured it properly on your system to run application.");
const QString kStopQuestion = QStringLiteral("Do you want to stop the running process.");
const QString kCompletedText = QStringLiteral("Tessarine process completed successfully.");
// A run in which a store file could not be opened or created does not claim success.
const QString kCompletedWithErrorsText = QStringLiteral("Tessarine process completed with errors.");
// A run ended by Stop or by a signal does not read as a full run.
const QString kStoppedText = QStringLiteral("Tessarine process was stopped before it completed.");
// The folder that the store moves an item into when it is removed to the deleted items.
const QString kDeletedItemsName = QStringLiteral("Deleted Items");
const QString kCouldNotOpenLabel = QStringLiteral("Could not open pst file: ");
const QString kCouldNotCreateLabel = QStringLiteral("Could not create pst file: ");
const QString kIsProcessing = QStringLiteral(" is processing.");
const QString kFileSizeLabel = QStringLiteral("File Size(Bytes):  ");
const QString kCopyingTreeText =
    QStringLiteral("Copying folder structure to destination pst file.");
const QString kCopyingTreeDoneText =
    QStringLiteral("Copying folder structure to destination pst file done.");
const QString kFoldersNotCopiedLabel =
    QStringLiteral("Folders that could not be copied to destination pst file: ");
const QString kFoldersNotListedLabel =
    QStringLiteral("Folders that could not be processed in this pst file: ");
const QString kEmailsFoundLabel =
    QStringLiteral("Total number of emails found in source pst file: ");
const QString kFoldersFoundLabel =
    QStringLiteral("Total number of folders found in source pst file: ");
const QString kSelectedFoldersLabel = QStringLiteral("Total number of selected folders pst file: ");
const QString kFolderIsProcessing = QStringLiteral(" folder is processing....");

std::atomic<double> g_pauseScale{1.0};

// Folders of the file in hand that the run could not take in, and why the first of them.
struct FoldersLeftOut {
    int nFolders = 0;
    QString strFirstReason;

    void Add(int nMore, const QString& strReason) {
        if (nMore <= 0)
            return;
        if (nFolders == 0)
            strFirstReason = strReason;
        nFolders += nMore;
    }
};

// What sets the four kinds of run apart.
struct VariantRules {
    bool bNewPst = false;    // items go into new store files (else the files are changed)
    bool bMultiFile = false; // the file list (else the one store file and its ticked folders)
    QString strStartText;
    QString strOutputLabel;        // new-store runs: the output line before the path
    QString strSelectedCountLabel; // single-file runs: the count line of the ticked folders
    int nPauseAfterFileMs = 0;
    int nPauseAfterRunMs = 0;
};

VariantRules RulesFor(RunVariant variant) {
    switch (variant) {
    case RunVariant::NewPstSingle:
        return {.bNewPst = true,
                .bMultiFile = false,
                .strStartText = QStringLiteral("Tessarine process starts:   "),
                .strOutputLabel = QStringLiteral("Output pst file: "),
                .strSelectedCountLabel = kSelectedFoldersLabel,
                .nPauseAfterFileMs = 2000,
                .nPauseAfterRunMs = 0};
    case RunVariant::NewPstMulti:
        return {.bNewPst = true,
                .bMultiFile = true,
                .strStartText = QStringLiteral("Duplication Removing process starts:   "),
                .strOutputLabel = QStringLiteral("Destination pst file: "),
                .strSelectedCountLabel = QString(),
                .nPauseAfterFileMs = 0,
                .nPauseAfterRunMs = 0};
    case RunVariant::OriginalPstSingle:
        return {.bNewPst = false,
                .bMultiFile = false,
                .strStartText = QStringLiteral("Duplicate Removing process starts:   "),
                .strOutputLabel = QString(),
                .strSelectedCountLabel = kFoldersFoundLabel,
                .nPauseAfterFileMs = 1000,
                .nPauseAfterRunMs = 0};
    case RunVariant::OriginalPstMulti:
        break;
    }
    return {.bNewPst = false,
            .bMultiFile = true,
            .strStartText = QStringLiteral("Duplication Removing process starts:   "),
            .strOutputLabel = QString(),
            .strSelectedCountLabel = QString(),
            .nPauseAfterFileMs = 0,
            .nPauseAfterRunMs = 1000};
}

// One run on its worker thread. Every store object of the run is made, used and let go here.
class RunWorker {
public:
    RunWorker(CVelmoraDuplicateInformationDlg4& page, RunVariant variant)
        : m_page(page), m_variant(variant), m_rules(RulesFor(variant)) {}

    unsigned Run() {
        CoInitialize(nullptr);
        if (!CreateSourceSession() || !CheckMailService() ||
            (m_rules.bNewPst && !CreateOutputSession()))
            return 0;
        try {
            RunFiles();
        } catch (...) {
            // Whatever goes wrong, the sessions are let go and the page is given back.
            m_bHadErrors = true;
        }
        ReleaseSessions();
        Complete();
        return 1;
    }

private:
    void RunFiles() {
        m_page.m_bItemsFailed = false;
        if (theApp.m_bAddToProfile == 1)
            m_page.m_strProfileName = m_page.ReadProfileName(m_page.m_pSourceSession);
        Report(m_rules.strStartText + FormatRunStartTime(COleDateTime::GetCurrentTime()));
        if (m_rules.bMultiFile)
            ProcessFileList();
        else
            ProcessFile(theApp.m_strSinglePstPath, theApp.m_strSinglePstSize);
        PauseRun(m_rules.nPauseAfterRunMs);
        AttachFilesWhenAsked();
    }

    // ---- Start -----------------------------------------------------------------------------
    bool CreateSourceSession() {
        return CreateStoreSession(m_page.m_pSourceSession) ||
               RefuseStart(kRegisterText, LineThenBox);
    }

    // An empty information text means that no mail service can be reached.
    bool CheckMailService() {
        return !m_page.m_pSourceSession->GetOutlookInfo().isEmpty() ||
               RefuseStart(kMailServiceText, BoxThenLine);
    }

    bool CreateOutputSession() {
        return CreateStoreSession(m_page.m_pOutputSession) ||
               RefuseStart(kRegisterText, LineThenBox);
    }

    enum RefusalOrder { LineThenBox, BoxThenLine };

    // A run that cannot start lets go of its sessions, ends the object model on this thread,
    // says why once in the report, the log and a box, and gives the page back. Always false.
    bool RefuseStart(const QString& strText, RefusalOrder order) {
        ReleaseRunSessions();
        CoUninitialize();
        if (order == BoxThenLine)
            m_page.ShowMessage(strText);
        Report(strText);
        if (order == LineThenBox)
            m_page.ShowMessage(strText);
        ResetPage();
        return false;
    }

    void ReleaseRunSessions() {
        m_page.SafeReleaseDispatch(m_page.m_pOutputSession);
        m_page.m_pOutputSession = nullptr;
        m_page.SafeReleaseDispatch(m_page.m_pSourceSession);
        m_page.m_pSourceSession = nullptr;
    }

    void ResetPage() {
        m_page.ShowStopButton(false);
        m_page.EnableRunTask(true);
        theApp.SetBusy(0);
    }

    // ---- Files -----------------------------------------------------------------------------
    void ProcessFileList() {
        const QList<FileListRow> rows = theApp.ReadFileListRows();
        m_page.ShowProgressBar(true);
        qsizetype i = 0;
        for (; i < rows.size() && theApp.IsBusy(); ++i) {
            if (m_variant == RunVariant::OriginalPstMulti)
                m_arrAttachPaths.append(rows[i].strPath);
            ProcessFile(rows[i].strPath, rows[i].strSize);
        }
        if (i < rows.size())
            NoteStopIfAsked();
    }

    void ProcessFile(const QString& strPath, const QString& strSize) {
        m_bSourceOpened = false;
        m_strCreatedOutputPath.clear();
        try {
            ProcessFileSteps(strPath, strSize);
        } catch (...) {
            // An unforeseen failure outside the guarded steps ends this file, not the run.
            m_bHadErrors = true;
            KeepAttachNamesInStep();
            m_page.StopProgressAnimation();
            EndLogonsQuietly();
        }
        DiscardOutputOfUnopenedSource();
    }

    // A file that ended before its display name was read is attached under no name of its
    // own, so that every later file keeps the name that belongs to it.
    void KeepAttachNamesInStep() {
        while (m_arrAttachNames.size() < m_arrAttachPaths.size())
            m_arrAttachNames.append(QString());
    }

    void ProcessFileSteps(const QString& strPath, const QString& strSize) {
        m_foldersNotProcessed = {};
        m_page.m_mapSeenKeys.clear();
        m_page.m_placedItems.clear();
        m_page.StartProgressAnimation();
        Report(strPath + kIsProcessing);
        Report(kFileSizeLabel + strSize);

        CStoreSession& source = *m_page.m_pSourceSession;
        // The store service makes a new store where nothing exists; a source file that has
        // gone since it was chosen is not opened, so no empty store takes its place.
        CMessageStore store;
        if (QFileInfo::exists(strPath))
            store.AttachDispatch(source.OpenPstStore(strPath, VARIANT::missing(),
                                                     VARIANT::missing(), VARIANT::missing(),
                                                     VARIANT::missing()));
        m_bSourceOpened = store.m_lpDispatch != nullptr;
        if (!m_bSourceOpened)
            ReportFailure(kCouldNotOpenLabel + strPath);
        m_page.ProbeStore(&source, strPath);
        const QString strDisplayName = store.GetDisplayName();
        const QString strDeletedItemsPath =
            theApp.m_nSearchScope == 2 ? ReadDeletedItemsPath(store) : QString();
        CStoreFolder sourceTop;
        if (m_variant != RunVariant::OriginalPstSingle)
            sourceTop.AttachDispatch(store.GetTopFolder());
        store.ReleaseDispatch();
        if (m_variant == RunVariant::OriginalPstMulti)
            m_arrAttachNames.append(strDisplayName);
        if (m_variant == RunVariant::OriginalPstSingle)
            SetSingleAttachPair(strPath, strDisplayName);

        QString strSourceRootPath;
        if (m_rules.bNewPst &&
            !PrepareOutputFile(strPath, strDisplayName, sourceTop, strSourceRootPath))
            return;
        const QStringList arrFolders =
            DeletedItemsLast(FoldersToScan(sourceTop), strDeletedItemsPath);
        sourceTop.ReleaseDispatch();
        m_page.StopProgressAnimation();
        ScanFolders(arrFolders, strSourceRootPath);
        NoteStopIfAsked();
        // A file that did not open has said so: none of its folders could be reached.
        if (m_bSourceOpened)
            ReportFoldersLeftOut(kFoldersNotListedLabel, m_foldersNotProcessed);
        EndLogons();
        PauseRun(m_rules.nPauseAfterFileMs);
    }

    // The full path of the store's own Deleted Items folder; empty when it has none or the
    // store does not say.
    static QString ReadDeletedItemsPath(const CMessageStore& store) {
        try {
            const CStoreFolder top(store.GetTopFolder());
            const CFolderCollection subFolders(top.GetSubFolderCollection());
            const CStoreFolder deletedItems(
                subFolders.FindFolder(VARIANT::fromBstr(kDeletedItemsName)));
            return deletedItems.GetFullPath();
        } catch (...) {
            // Without it every folder keeps its place.
            return QString();
        }
    }

    // The output file and its folder tree. False when the rest of this file is skipped.
    bool PrepareOutputFile(const QString& strSourcePath, const QString& strDisplayName,
                           CStoreFolder& sourceTop, QString& strSourceRootPath) {
        const QString strOutputPath = CVelmoraDuplicateInformationDlg4::MakeUniqueOutputPath(
            theApp.m_strOutputFolder, strSourcePath);
        Report(m_rules.strOutputLabel + strOutputPath + kIsProcessing);
        if (m_variant == RunVariant::NewPstMulti) {
            m_arrAttachPaths.append(strOutputPath);
            m_arrAttachNames.append(strDisplayName);
        } else {
            SetSingleAttachPair(strOutputPath, strDisplayName);
        }
        CStoreFolder outputTop =
            m_page.CreateOutputPst(m_page.m_pOutputSession, strOutputPath, strDisplayName);
        if (outputTop.m_lpDispatch == nullptr)
            ReportFailure(kCouldNotCreateLabel + strOutputPath);
        else
            m_strCreatedOutputPath = strOutputPath;
        try {
            Report(kCopyingTreeText);
            ResetStoreFailures();
            m_page.CopyFolderTree(&sourceTop, &outputTop);
            outputTop.ReleaseDispatch();
            Report(kCopyingTreeDoneText);
            ReportFoldersNotCopied();
            strSourceRootPath = sourceTop.GetFullPath();
            if (m_variant == RunVariant::NewPstMulti)
                EnumerateSourceFolders(sourceTop);
            return true;
        } catch (...) {
            return OnTreeCopyRaised();
        }
    }

    // The output folders that the store did not make, each with the folders below it, and
    // the source folders that could not be taken in: the items of those folders have nowhere
    // to go (their scans report them item by item) or are not reached at all.
    void ReportFoldersNotCopied() {
        FoldersLeftOut notCopied;
        notCopied.Add(m_page.m_nFoldersNotCopied, FirstStoreFailure());
        ReportFoldersLeftOut(kFoldersNotCopiedLabel, notCopied);
    }

    void ReportFoldersLeftOut(const QString& strLabel, const FoldersLeftOut& leftOut) {
        if (leftOut.nFolders > 0)
            ReportFailure(strLabel + QString::number(leftOut.nFolders) + QStringLiteral(" (") +
                          leftOut.strFirstReason + QLatin1Char(')'));
    }

    // A one-file run scans nothing more but still ends as usual; a list run goes on with its
    // next file and leaves the output session's logon as it is.
    bool OnTreeCopyRaised() {
        if (m_variant == RunVariant::NewPstSingle) {
            m_page.m_pSourceSession->EndSession();
            theApp.SetBusy(0);
            m_bBusyClearedByRun = true;
            return true;
        }
        PauseRun(2000);
        m_page.m_pSourceSession->EndSession();
        return false;
    }

    QStringList FoldersToScan(CStoreFolder& sourceTop) {
        if (!m_rules.bMultiFile) {
            // A folder is scanned once in a file, however often the list names it: a second
            // pass would find every item it kept a repeat of itself.
            QStringList arrFolders = theApp.m_arrSelectedFolders;
            arrFolders.removeDuplicates();
            Report(m_rules.strSelectedCountLabel + QString::number(arrFolders.size()));
            // The folders the page could not offer; a new-store run's tree copy has reported
            // them already.
            if (!m_rules.bNewPst)
                m_foldersNotProcessed.Add(theApp.m_nFoldersNotListed, FolderNotReachedText());
            return arrFolders;
        }
        if (m_variant == RunVariant::OriginalPstMulti)
            EnumerateSourceFolders(sourceTop);
        Report(kFoldersFoundLabel + QString::number(m_page.m_arrFolderPaths.size()));
        // A new-store run's tree copy has reported the same folders already.
        if (!m_rules.bNewPst)
            m_foldersNotProcessed.Add(m_page.m_nFoldersNotListed, FirstStoreFailure());
        return m_page.m_arrFolderPaths;
    }

    void EnumerateSourceFolders(CStoreFolder& sourceTop) {
        m_page.m_arrFolderPaths.clear();
        m_page.m_nTotalItems = 0;
        m_page.m_nFoldersNotListed = 0;
        ResetStoreFailures();
        m_page.m_nTotalItems = m_page.EnumerateFolders(&sourceTop, TRUE);
        m_page.m_arrFolderPaths.removeDuplicates();
        Report(kEmailsFoundLabel + QString::number(m_page.m_nTotalItems));
    }

    void ScanFolders(const QStringList& arrFolders, const QString& strSourceRootPath) {
        CStoreSession* pSource = m_page.m_pSourceSession;
        for (const QString& strFolderPath : arrFolders) {
            if (!theApp.IsBusy())
                break;
            if (theApp.m_nSearchScope == 1)
                m_page.m_mapSeenKeys.clear();
            Report(strFolderPath + kFolderIsProcessing);
            ResetStoreFailures();
            bool bProcessed = true;
            if (m_rules.bNewPst) {
                bProcessed = m_page.ScanFolderToNewPst(pSource, m_page.m_pOutputSession,
                                                       strFolderPath, strSourceRootPath);
            } else {
                CStoreFolder folder(pSource->FindFolderByPath(strFolderPath));
                bProcessed = m_page.ScanFolderInPlace(folder);
                folder.ReleaseDispatch();
            }
            // A folder renamed or removed since it was listed, or whose items cannot be listed.
            if (!bProcessed)
                m_foldersNotProcessed.Add(1, FirstStoreFailure());
        }
    }

    void EndLogons() {
        m_page.m_pSourceSession->EndSession();
        if (m_rules.bNewPst)
            m_page.m_pOutputSession->EndSession();
    }

    void EndLogonsQuietly() {
        try {
            EndLogons();
        } catch (...) {
        }
    }

    // A source that could not be opened gave its output store nothing. The empty store made
    // for it is removed and left out of the profile. It is this run's own file: its path was
    // free when the run chose it, just before the store was created there.
    void DiscardOutputOfUnopenedSource() {
        if (m_bSourceOpened || m_strCreatedOutputPath.isEmpty())
            return;
        EndLogonsQuietly();
        QFile::remove(m_strCreatedOutputPath);
        const qsizetype nAt = m_arrAttachPaths.lastIndexOf(m_strCreatedOutputPath);
        if (nAt >= 0) {
            m_arrAttachPaths.removeAt(nAt);
            if (nAt < m_arrAttachNames.size())
                m_arrAttachNames.removeAt(nAt);
        }
    }

    // ---- End -------------------------------------------------------------------------------
    void SetSingleAttachPair(const QString& strPath, const QString& strDisplayName) {
        m_arrAttachPaths = QStringList{strPath};
        m_arrAttachNames = QStringList{strDisplayName};
    }

    void AttachFilesWhenAsked() {
        if (theApp.m_bAddToProfile != 1)
            return;
        // A list run that started no file has nothing to attach.
        if (m_rules.bMultiFile && m_arrAttachPaths.isEmpty())
            return;
        m_page.AttachPstFilesToProfile(m_page.m_strProfileName, m_arrAttachPaths, m_arrAttachNames,
                                       m_variant);
    }

    // The source session goes last: releasing it ends the thread's use of the object model.
    void ReleaseSessions() {
        if (m_rules.bNewPst) {
            m_page.SafeReleaseDispatch(m_page.m_pOutputSession);
            m_page.m_pOutputSession = nullptr;
        }
        theApp.ReleaseSession(m_page.m_pSourceSession);
        m_page.m_pSourceSession = nullptr;
    }

    // A Stop (or a signal) cleared the busy flag while the run still had work: files, folders,
    // items or folder walks that it then left.
    void NoteStopIfAsked() {
        if (!theApp.IsBusy() && !m_bBusyClearedByRun)
            m_bStopped = true;
    }

    QString CompletionText() const {
        if (m_bStopped)
            return kStoppedText;
        return m_bHadErrors || m_page.m_bItemsFailed ? kCompletedWithErrorsText : kCompletedText;
    }

    void Complete() {
        const QString strText = CompletionText();
        Report(strText);
        m_page.StopProgressAnimation();
        m_page.ShowProgressBar(false);
        m_page.ShowStopButton(false);
        m_page.EnableRunTask(true);
        theApp.SetBusy(0);
        m_page.CloseBoxesAboutTheRun();
        m_page.ShowMessage(strText);
    }

    // ---- Reporting -------------------------------------------------------------------------
    void Report(const QString& strLine) {
        m_page.AppendReportLine(strLine);
        theApp.WriteLogLine(strLine);
    }

    void ReportFailure(const QString& strLine) {
        m_bHadErrors = true;
        Report(strLine);
    }

    CVelmoraDuplicateInformationDlg4& m_page;
    const RunVariant m_variant;
    const VariantRules m_rules;
    // The files to attach to the mail profile and the display names to attach them under.
    QStringList m_arrAttachPaths;
    QStringList m_arrAttachNames;
    bool m_bHadErrors = false;
    // The run ended early because it was asked to stop, not because it cleared the busy flag
    // itself after a failure.
    bool m_bStopped = false;
    bool m_bBusyClearedByRun = false;
    // The folders of the file in hand that could not be processed: left out by the folder
    // listing, or missing or unlistable when their turn came.
    FoldersLeftOut m_foldersNotProcessed;
    // The file in hand: whether its source store opened, and the output store created for it.
    bool m_bSourceOpened = false;
    QString m_strCreatedOutputPath;
};

unsigned RunOnPage(void* pParam, RunVariant variant) {
    return RunWorker(*static_cast<CVelmoraDuplicateInformationDlg4*>(pParam), variant).Run();
}

using ThreadProc = unsigned (*)(void*);

ThreadProc ThreadProcFor(RunVariant variant) {
    switch (variant) {
    case RunVariant::NewPstSingle:
        return &CVelmoraDuplicateInformationDlg4::NewPstSingleThreadProc;
    case RunVariant::NewPstMulti:
        return &CVelmoraDuplicateInformationDlg4::NewPstMultiThreadProc;
    case RunVariant::OriginalPstSingle:
        return &CVelmoraDuplicateInformationDlg4::OriginalPstSingleThreadProc;
    case RunVariant::OriginalPstMulti:
        break;
    }
    return &CVelmoraDuplicateInformationDlg4::OriginalPstMultiThreadProc;
}

} // namespace

QStringList DeletedItemsLast(const QStringList& arrFolders, const QString& strDeletedItemsPath) {
    QStringList arrOrdered = arrFolders;
    if (strDeletedItemsPath.isEmpty())
        return arrOrdered;
    const QString strBelow = strDeletedItemsPath + QLatin1Char('\\');
    std::stable_partition(arrOrdered.begin(), arrOrdered.end(), [&](const QString& strPath) {
        return strPath != strDeletedItemsPath && !strPath.startsWith(strBelow);
    });
    return arrOrdered;
}

bool RunVariantForModes(int nOutputMode, int nSourceMode, RunVariant& variant) {
    if (nOutputMode == 1 && nSourceMode == 1)
        variant = RunVariant::NewPstSingle;
    else if (nOutputMode == 1 && nSourceMode == 2)
        variant = RunVariant::NewPstMulti;
    else if (nOutputMode == 2 && nSourceMode == 1)
        variant = RunVariant::OriginalPstSingle;
    else if (nOutputMode == 2 && nSourceMode == 2)
        variant = RunVariant::OriginalPstMulti;
    else
        return false;
    return true;
}

QString FormatRunStartTime(const COleDateTime& time) {
    return time.Format(QStringLiteral("%b-%d-%Y_%I-%M-%S-%p)"));
}

void PauseRun(int nMilliseconds) {
    const double scaled = nMilliseconds * g_pauseScale.load();
    if (scaled > 0)
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(scaled));
}

void SetRunPauseScale(double scale) {
    g_pauseScale.store(scale < 0 ? 0.0 : scale);
}

double RunPauseScale() {
    return g_pauseScale.load();
}

void CVelmoraDuplicateInformationDlg4::OnClickedRunTask() {
    RunVariant variant{};
    // The pages never start a run without both modes; there is nothing to run then.
    if (!RunVariantForModes(theApp.m_nOutputMode, theApp.m_nSourceMode, variant))
        return;
    ShowStopButton(true);
    EnableRunTask(false);
    theApp.SetBusy(1);
    const ThreadProc threadProc = ThreadProcFor(variant);
    StartWorker([this, threadProc] { threadProc(this); });
}

void CVelmoraDuplicateInformationDlg4::OnClickedStop() {
    if (ShowMessage(kStopQuestion, PromptIcon::Information, PromptButtons::YesNo) ==
        PromptAnswer::Yes)
        theApp.SetBusy(0);
}

void CVelmoraDuplicateInformationDlg4::CloseBoxesAboutTheRun() {
    // A box still open about a run that is over would answer for nothing.
    RunOnUiThread([this] {
        theApp.GetPrompts().CloseBoxes(this,
                                       {kStopQuestion, kTextStopToClose, kTextStopToContinue});
    });
}

unsigned CVelmoraDuplicateInformationDlg4::NewPstSingleThreadProc(void* pParam) {
    return RunOnPage(pParam, RunVariant::NewPstSingle);
}

unsigned CVelmoraDuplicateInformationDlg4::NewPstMultiThreadProc(void* pParam) {
    return RunOnPage(pParam, RunVariant::NewPstMulti);
}

unsigned CVelmoraDuplicateInformationDlg4::OriginalPstSingleThreadProc(void* pParam) {
    return RunOnPage(pParam, RunVariant::OriginalPstSingle);
}

unsigned CVelmoraDuplicateInformationDlg4::OriginalPstMultiThreadProc(void* pParam) {
    return RunOnPage(pParam, RunVariant::OriginalPstMulti);
}

void CVelmoraDuplicateInformationDlg4::ProbeStore(CStoreSession* pSession, QString strPstPath) {
    // The store layer never reports a failed look-up, so the path is kept only for a recovery
    // that cannot be reached here.
    Q_UNUSED(strPstPath);
    CStoreCollection stores(pSession->GetStoreCollection());
    CMessageStore store(stores.GetPrimaryStore());
    CStoreFolder topFolder(store.GetTopFolder());
    CStoreFolder found(pSession->FindFolderByPath(topFolder.GetFullPath()));
    found.ReleaseDispatch();
    topFolder.ReleaseDispatch();
    store.ReleaseDispatch();
    stores.ReleaseDispatch();
}
