#pragma once
// The application object: the one object that every page and the engine reach. It holds the
// run settings that the pages collect and the engine reads, the busy flag through which the
// user interface and every worker coordinate, the log file of the program run, the prompts
// (every box and file dialog), and it starts the program.
//
// Every field starts from its default; nothing is persisted between program runs, and a
// setting keeps its value until its writer runs again.

#include "app/folder_info.h"
#include "app/prompts.h"
#include "engine/date_range.h"
#include "platform/com/com_types.h"

#include <QDateTime>
#include <QFile>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class CStoreSession;
class QEventLoop;
class QWidget;

// One row of the file-list page's list: column 0 the store path, column 1 its size text.
struct FileListRow {
    QString strPath;
    QString strSize;
};

class CTessarineApp {
public:
    CTessarineApp();
    ~CTessarineApp();
    CTessarineApp(const CTessarineApp&) = delete;
    CTessarineApp& operator=(const CTessarineApp&) = delete;

    // ---- Run settings, in declaration order ----------------------------------------------
    // 1 from the start of a worker's work until it ends or a Stop is confirmed, else 0.
    // Written only through SetBusy, read only through IsBusy.
    std::atomic<int> m_bBusy{0};
    // The date filter, in order; empty means that every item passes.
    QList<DateRange> m_arrDateRanges;
    // Folder that receives the new store files; always ends with "/" once set.
    QString m_strOutputFolder;
    // The eight comparison criteria (1 selected).
    int m_bCompareText = 0;
    int m_bCompareSubject = 0;
    int m_bCompareSenderEmail = 0;
    int m_bCompareSenderName = 0;
    int m_bCompareReceiverName = 0;
    int m_bCompareInternetHeader = 0;
    int m_bCompareSentTime = 0;
    int m_bCompareAttachments = 0;
    // The duplicate action, 0 to 5.
    int m_nAction = 0;
    // Names of the selected criteria, separated by commas.
    QString m_strCriteriaText;
    // The chosen action's text as the action list shows it.
    QString m_strActionText;
    // Sub-folder that receives copied or moved duplicates (actions 4 and 5).
    QString m_strSubFolderName;
    // 1 duplicates within the same folder, 2 across the whole store file, 0 not yet chosen.
    int m_nSearchScope = 0;
    // 1 when the date-range box was ticked.
    int m_bDateFilter = 0;
    // The file-list page's list (column 0 path, column 1 size text); null until that page
    // hands it over. Guarded: it reads as null once the list is destroyed.
    QPointer<QTreeWidget> m_pFileList;
    // 1 make new store files, 2 remove duplicates inside the chosen files, 0 not yet chosen.
    int m_nOutputMode = 0;
    // 1 attach the resulting store files to the mail profile.
    int m_bAddToProfile = 0;
    // Path of the one store file, and its size in bytes as decimal text.
    QString m_strSinglePstPath;
    QString m_strSinglePstSize;
    // The log file of this program run; not open until CreateLogFile.
    QFile m_fileLog;
    // 1 one store file, 2 a list of store files.
    int m_nSourceMode = 0;
    // Every folder of the one store file, pre-order, root first.
    QList<FolderInfo> m_arrFolders;
    // Folders of the one store file left out of m_arrFolders, each with the folders below it:
    // no run could reach them by their full paths, so a run on the file counts them.
    int m_nFoldersNotListed = 0;
    // Full paths of the ticked folders.
    QStringList m_arrSelectedFolders;

    // ---- Operations ------------------------------------------------------------------------
    // Runs the whole program on an existing QApplication: style, single-instance refusal,
    // then the first page modally. Returns FALSE, as the program then simply ends; it waits
    // for every page worker to end before it returns.
    BOOL InitInstance();

    void SetBusy(int nBusy) { m_bBusy.store(nBusy); }
    int IsBusy() const { return m_bBusy.load(); }

    void SetFileList(QTreeWidget* pList) { m_pFileList = pList; }
    QTreeWidget* GetFileList() const { return m_pFileList.data(); }
    // The rows of the file list, read on the user-interface thread (from a worker the call
    // waits for that thread). Empty when there is no list.
    QList<FileListRow> ReadFileListRows();

    // The file's size in bytes as decimal text (a folder counts as 0); empty when nothing
    // exists at the path.
    static QString GetFileSizeText(QString strPath);

    // Releases and deletes the session (null allowed), then ends the calling thread's use of
    // the object model. A thread calls it once, as its last step with stores.
    void ReleaseSession(CStoreSession* pSession);

    // Opens "Velmora Tessarine.chm" of the program folder with the desktop's viewer, or says
    // that it is missing, or that nothing here can open it (boxes with no owner window).
    void ShowHelpFile();
    // Shows the About box modally.
    void ShowAboutBox();

    // Creates the log file of this run in the program folder and writes its header. On
    // failure shows "Log File Cannot be created" owned by `pPage` and returns FALSE; the
    // program then goes on without a log, and WriteLogLine drops its lines.
    BOOL CreateLogFile(QWidget* pPage);
    // Appends the text's UTF-16 units and "\r\n" to the log file, each written straight to
    // the file (no buffer of the program's own, no time stamp). Does nothing while no log file
    // is open. Safe from any thread.
    void WriteLogLine(const QString& strLine);
    // Closes the log file (the destructor does it too).
    void CloseLogFile();

    // ---- Prompts ----------------------------------------------------------------------------
    // The prompts of the program; the Qt ones unless a test installed others.
    Prompts& GetPrompts();
    // Installs `prompts` (null restores the Qt ones) and returns the previous ones.
    std::unique_ptr<Prompts> ReplacePrompts(std::unique_ptr<Prompts> prompts);

    // ---- Ending -----------------------------------------------------------------------------
    // Ends the program in order, as a signal asks (user-interface thread): every worker winds
    // down as after a confirmed Stop, open boxes and dialogs close unanswered and later ones
    // are answered at once (UnattendedPrompts), and the main loop ends; InitInstance then waits
    // for the workers, which close their stores, and the log is closed on the way out. Later
    // calls do nothing.
    void EndInOrder();
    bool IsEnding() const { return m_bEnding.load(); }

    // ---- Shell configuration (tests adjust these) --------------------------------------------
    // The folder of the log file and the help file: the executable's folder unless set.
    QString GetProgramFolder() const;
    void SetProgramFolder(const QString& strFolder) { m_strProgramFolder = strFolder; }
    // The clock that names the log file (local time).
    void SetClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    // What a confirmed Close does after it opened the product page: ends the event loops of
    // the user-interface thread, which ends the first page's modal loop.
    void RequestQuit();
    void SetQuitHandler(std::function<void()> handler) { m_quitHandler = std::move(handler); }
    // The product page that Close opens: a build setting, by default the page shipped next to
    // the executable.
    QUrl GetProductPageUrl() const;
    // The About box's addresses and rights notice (build settings).
    static QString GetWebSiteAddress();
    static QString GetSupportMailAddress();
    static QString GetSalesMailAddress();
    static QString GetRightsNotice();

private:
    QString m_strProgramFolder;
    std::function<QDateTime()> m_clock;
    std::function<void()> m_quitHandler;
    QEventLoop* m_pMainLoop = nullptr; // the first page's loop while InitInstance runs
    std::unique_ptr<Prompts> m_pPrompts;
    std::unique_ptr<Prompts> m_pEndingPrompts; // answer in place of m_pPrompts while ending
    std::atomic<bool> m_bEnding{false};
    std::mutex m_logMutex;
};

extern CTessarineApp theApp;
