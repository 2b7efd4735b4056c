/*
 * Runs the page that gathers a run's store files into a two-column list, with the path in the
 * first column and the size text in the second. Add and Search each start a worker that goes on
 * only while the application's busy flag is 1, and the worker hands every widget change to the
 * user-interface thread through RunOnUiThread. Stop drops the flag, and ShowWorkEnded drops it
 * again when a worker ends. Each row stores SameFileKey of its path, and IsNotListed compares
 * those keys so that a file already listed is not added twice. The destructor waits for the
 * worker.
 */
#include "app/pages/tessarine_dlg.h"

#include "app/pages/desktop_folder.h"
#include "app/pages/ellipsis_label.h"
#include "app/pages/folder_pictures.h"
#include "app/pages/folder_tree_rules.h"
#include "app/pages/page_art.h"
#include "app/pages/pst_file_paths.h"
#include "app/pages/source_page_controls.h"
#include "app/pages/velmora_search_option_dlg2.h"
#include "app/tessarine_app.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>
#include <sys/stat.h>

namespace {

constexpr int IDC_FILE_LIST = 1002;
constexpr int IDC_SEARCH = 1004;
constexpr int IDC_REMOVE = 1006;
constexpr int IDC_REMOVE_ALL = 1007;
constexpr int IDC_INFO = 1014;
constexpr int IDC_STATUS = 1015;
constexpr int IDC_ADD = 1017;
constexpr int IDC_STOP = 1019;

// Column 0 of a row keeps, besides the path it shows, the text by which it is compared.
constexpr int kSameFileKeyRole = Qt::UserRole;

// Search matches this extension, given without a dot, against each file name through
// HasFileExtension.
const QString kStoreExtension = QStringLiteral("pst");
const QString kTextCheckFiles =
    QStringLiteral("Please make sure that pst file is not password protected and corrupted.");
const QString kTextWait = QStringLiteral("Please wait while process is running.");
const QString kTextAddFiles = QStringLiteral("Add files to continue the process.");
const QString kTextStopToRemove =
    QStringLiteral("Please stop the running process to remove file(s) from the list.");

QString TotalFilesText(int nRows) {
    return QStringLiteral("Total number of files: [%1]").arg(nRows);
}

} // namespace

CTessarineDlg::CTessarineDlg(CWizardPage* pParent)
    : CWizardPage(kTemplateId, pParent, PageOptions().CloseBusyText(kTextStopToClose)) {
    RegisterSourcePageControlKinds();
}

CTessarineDlg::~CTessarineDlg() {
    // The add and search workers fill this page's list until they end.
    WaitForWorker();
}

// The store picture is both the window icon and the icon of the rows Add appends; at() throws if
// fewer pictures come back than kPictureStore needs.
BOOL CTessarineDlg::OnInitDialog() {
    const std::vector<QIcon> pictures = MakeFolderPictures();
    m_hIcon = pictures.at(kPictureStore);
    m_imageList = pictures.at(kPictureStore);
    setWindowIcon(m_hIcon);

    m_listFiles = GetDlgItem<QTreeWidget>(IDC_FILE_LIST);
    m_btnAdd = GetDlgItem<QPushButton>(IDC_ADD);
    m_btnSearch = GetDlgItem<QPushButton>(IDC_SEARCH);
    m_btnRemove = GetDlgItem<QPushButton>(IDC_REMOVE);
    m_btnRemoveAll = GetDlgItem<QPushButton>(IDC_REMOVE_ALL);
    m_ctrlProgress = GetDlgItem<QProgressBar>(IDC_PROGRESS);
    m_btnHelp = GetDlgItem<QPushButton>(IDC_HELP_BUTTON);
    m_btnNext = GetDlgItem<QPushButton>(IDC_NEXT);
    m_btnClose = GetDlgItem<QPushButton>(IDCANCEL);
    m_btnStop = GetDlgItem<QPushButton>(IDC_STOP);
    m_stcStatus = GetDlgItem<QLabel>(IDC_STATUS);
    m_stcInfo = GetDlgItem<CEllipsisLabel>(IDC_INFO);
    m_btnMinimize = GetDlgItem<QPushButton>(IDC_MINIMIZE);
    m_btnCaptionClose = GetDlgItem<QPushButton>(IDC_CAPTION_CLOSE);

    SetUpFileList();
    SetUpButtons();
    m_btnStop->hide();
    m_ctrlProgress->hide();
    theApp.SetFileList(m_listFiles);
    m_stcStatus->setText(QStringLiteral("Add pst files to continue the process."));
    return TRUE;
}

void CTessarineDlg::SetUpFileList() {
    m_listFiles->setColumnCount(2);
    m_listFiles->setHeaderLabels({QStringLiteral("File Name"), QStringLiteral("File Size(Bytes)")});
    m_listFiles->header()->setStretchLastSection(false);
    m_listFiles->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_listFiles->setColumnWidth(0, 400);
    m_listFiles->setColumnWidth(1, 400);
    m_listFiles->setIconSize(QSize(16, 16));
    m_listFiles->setAllColumnsShowFocus(true);
    // Grid lines between the rows and columns of the report; selected rows keep the usual
    // highlight.
    m_listFiles->setStyleSheet(
        QStringLiteral("QTreeView::item { border-right: 1px solid palette(mid); "
                       "border-bottom: 1px solid palette(mid); }"
                       "QTreeView::item:selected { background: palette(highlight); "
                       "color: palette(highlighted-text); }"));
}

void CTessarineDlg::SetUpButtons() {
    SetButtonArt(IDC_ADD, IDB_PNG_ADD, QStringLiteral("Add PST file(s)"));
    SetButtonArt(IDC_REMOVE, IDB_PNG_REMOVE,
                 QStringLiteral("Remove selected PST file(s) from the list"));
    SetButtonArt(IDC_REMOVE_ALL, IDB_PNG_REMOVE_ALL,
                 QStringLiteral("Remove all PST files from the list"));
    SetButtonArt(IDC_SEARCH, IDB_PNG_SEARCH,
                 QStringLiteral("Search PST file(s) in selected folder"));
    SetButtonArt(IDC_STOP, IDB_PNG_STOP, QStringLiteral("Stop the running process."));
    ConnectClicked(IDC_ADD, &CTessarineDlg::OnClickedAdd);
    ConnectClicked(IDC_SEARCH, &CTessarineDlg::OnClickedSearch);
    ConnectClicked(IDC_REMOVE, &CTessarineDlg::OnClickedRemove);
    ConnectClicked(IDC_REMOVE_ALL, &CTessarineDlg::OnClickedRemoveAll);
    ConnectClicked(IDC_NEXT, &CTessarineDlg::OnClickedNext);
    ConnectClicked(IDC_STOP, &CTessarineDlg::OnClickedStop);
}

// ---- Add ----------------------------------------------------------------------------------

void CTessarineDlg::OnClickedAdd() {
    // When RefuseWhileBusy answers true, the click ends here, before the warning and the file
    // dialog.
    if (RefuseWhileBusy(
            QStringLiteral("Please stop the running process to add file(s) in the list."))) {
        return;
    }
    ShowMessage(kTextCheckFiles);
    // The dialog is modal over the page, so no second Add or Search can start while it is
    // open; the flag is set before the worker starts so that none can start afterwards either.
    const QStringList names = theApp.GetPrompts().GetOpenFileNames(
        this, QString(), QString(), QStringLiteral("PST File(s) (*.pst)"));
    // After Cancel the flag is left alone but the worker still starts; with no names it only runs
    // ShowWorkEnded, which sets the flag to 0 and resets the status texts.
    if (!names.isEmpty()) {
        theApp.SetBusy(1);
    }
    StartWorker([this, names] { AddFilesThreadProc(this, names); });
}

unsigned CTessarineDlg::AddFilesThreadProc(CTessarineDlg* pPage, const QStringList& names) {
    if (!names.isEmpty()) {
        const int nNames = static_cast<int>(names.size());
        pPage->RunOnUiThread([pPage, nNames] {
            pPage->ShowWorkStarted();
            pPage->m_ctrlProgress->setRange(0, nNames);
            pPage->m_ctrlProgress->setValue(0);
        });
        bool bDontShowAgain = false;
        for (const QString& name : names) {
            // Stop sets the flag to 0, so the loop ends before the next name, and the rows already
            // added stay.
            if (theApp.IsBusy() != 1) {
                break;
            }
            // cleanPath folds "." parts and doubled separators, so "/a/./b//x.pst" is compared as
            // "/a/b/x.pst".
            const QString strPath = QDir::cleanPath(name);
            // The list belongs to the user-interface thread, so the duplicate check runs there and
            // its answer comes back to the worker.
            if (pPage->RunOnUiThread([pPage, &strPath] { return pPage->IsNotListed(strPath); })) {
                // A name whose file does not exist gets a message and no row, and the progress bar
                // does not move for it.
                if (!QFileInfo::exists(strPath)) {
                    pPage->ShowMessage(QStringLiteral("Selected file is not valid."));
                    continue;
                }
                pPage->RunOnUiThread([pPage, &strPath, nNames] {
                    const int nRow = pPage->m_listFiles->topLevelItemCount();
                    pPage->AppendRow(strPath, true);
                    // The value is the row count before this row. From an empty list, 3 names show
                    // 0, 1 and 2, and the last step comes after the loop. With 5 rows already
                    // present, clamp holds the first step at the maximum of 3.
                    pPage->m_ctrlProgress->setValue(std::clamp(nRow, 0, nNames));
                    pPage->m_stcInfo->setText(strPath);
                });
            } else if (!bDontShowAgain) {
                // bDontShowAgain is passed by reference, so the prompt's check box writes straight
                // into the worker's flag.
                const PromptAnswer answer = pPage->RunOnUiThread([&strPath, &bDontShowAgain] {
                    return theApp.GetPrompts().MessageBoxWithDontShowAgain(
                        nullptr, strPath + QStringLiteral("already exist in the list."),
                        kAppCaption, PromptIcon::Information, bDontShowAgain);
                });
                // The tick counts only with Ok; once it does, every later name already in the list
                // is skipped without a prompt.
                bDontShowAgain = bDontShowAgain && answer == PromptAnswer::Ok;
            }
        }
        // The bar is set full at the end, even when Stop ended the loop early.
        pPage->RunOnUiThread([pPage, nNames] { pPage->m_ctrlProgress->setValue(nNames); });
    }
    pPage->RunOnUiThread([pPage] { pPage->ShowWorkEnded(); });
    return 1;
}

// ---- Search -------------------------------------------------------------------------------

void CTessarineDlg::OnClickedSearch() {
    if (RefuseWhileBusy(QStringLiteral("Please stop the running process to search pst files"))) {
        return;
    }
    const QString strFolder =
        theApp.GetPrompts()
            .BrowseForFolder(this, QStringLiteral("Select folder to search file(s)"),
                             DesktopFolder())
            .trimmed();
    // An empty answer after trimming, or a path that is not a folder, ends the click before the
    // busy flag is set or any worker starts.
    if (strFolder.isEmpty() || !QFileInfo(strFolder).isDir()) {
        return;
    }
    theApp.SetBusy(1);
    StartWorker([this, strFolder] { SearchFilesThreadProc(this, strFolder); });
}

unsigned CTessarineDlg::SearchFilesThreadProc(CTessarineDlg* pPage, const QString& strFolder) {
    pPage->RunOnUiThread([pPage] { pPage->ShowWorkStarted(); });
    pPage->StartProgressAnimation();
    // The walked-folder set is emptied before and after the walk, so each Search starts from
    // nothing.
    pPage->m_walkedFolders.clear();
    pPage->SearchFolder(strFolder, kStoreExtension);
    pPage->m_walkedFolders.clear();
    pPage->StopProgressAnimation();
    pPage->RunOnUiThread([pPage] { pPage->ShowWorkEnded(); });
    return 1;
}

void CTessarineDlg::SearchFolder(QString strFolder, QString strExtension) {
    // The folder itself, reached through links or not: walking it twice finds nothing new,
    // and a link back up the tree would never end.
    struct stat folder {};
    // stat follows links, so a link to a folder gives that folder's own device and inode; if stat
    // fails, the folder is walked anyway without being recorded.
    if (::stat(QFile::encodeName(strFolder).constData(), &folder) == 0 &&
        !m_walkedFolders.emplace(folder.st_dev, folder.st_ino).second) {
        return;
    }
    // An unreadable folder yields no entries: its walk ends there without a word.
    QDirIterator entries(strFolder,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // The flag is tested before every entry at every depth, so after Stop each nested call returns
    // at its next step.
    while (theApp.IsBusy() == 1 && entries.hasNext()) {
        entries.next();
        const QFileInfo entry = entries.fileInfo();
        // QFileInfo answers for a link's target, so a link to a folder is searched and a link to a
        // matching file is reported.
        if (entry.isDir()) {
            SearchFolder(entry.filePath(), strExtension);
        } else if (entry.isFile() && HasFileExtension(entry.fileName(), strExtension)) {
            const QString strPath = entry.filePath();
            RunOnUiThread([this, &strPath] { OnSearchMatch(strPath); });
        }
    }
}

// The row count is taken before the append, so the scroll goes to the row that was last before it:
// with 4 rows, the new row is index 4 and index 3 is scrolled to. A path already listed still
// scrolls and still shows in the info label.
void CTessarineDlg::OnSearchMatch(const QString& strPath) {
    const int nRow = m_listFiles->topLevelItemCount();
    if (IsNotListed(strPath)) {
        AppendRow(strPath, false);
    }
    if (nRow > 0) {
        m_listFiles->scrollToItem(m_listFiles->topLevelItem(nRow - 1));
    }
    m_stcInfo->setText(strPath);
}

// ---- Rows ---------------------------------------------------------------------------------

BOOL CTessarineDlg::IsNotListed(QString strPath) const {
    // This is a linear scan of the stored keys, one comparison per row, so an empty list answers
    // TRUE at once.
    const QString strKey = SameFileKey(strPath);
    for (int i = 0; i < m_listFiles->topLevelItemCount(); ++i) {
        if (m_listFiles->topLevelItem(i)->data(0, kSameFileKeyRole).toString() == strKey) {
            return FALSE;
        }
    }
    return TRUE;
}

void CTessarineDlg::AppendRow(const QString& strPath, bool bWithIcon) {
    // Giving the widget as parent appends the row at the end, which keeps rows in the order they
    // were added.
    auto* pRow = new QTreeWidgetItem(m_listFiles, QStringList{strPath});
    pRow->setData(0, kSameFileKeyRole, SameFileKey(strPath));
    pRow->setToolTip(0, strPath);
    if (bWithIcon) {
        pRow->setIcon(0, m_imageList);
    }
    theApp.WriteLogLine(strPath);
    pRow->setText(1, CTessarineApp::GetFileSizeText(strPath));
}

void CTessarineDlg::ShowWorkStarted() {
    m_stcStatus->setText(kTextWait);
    m_btnStop->show();
    m_ctrlProgress->show();
}

// Called at the end of both workers. It drops the busy flag, then shows the total and the Next
// prompt if any row exists, or clears the info label and asks for files if none does.
void CTessarineDlg::ShowWorkEnded() {
    m_btnStop->hide();
    m_ctrlProgress->hide();
    theApp.SetBusy(0);
    if (m_listFiles->topLevelItemCount() >= 1) {
        ShowRowTotal();
        m_stcStatus->setText(QStringLiteral("Click next to continue the process."));
    } else {
        m_stcInfo->clear();
        m_stcStatus->setText(kTextAddFiles);
    }
}

void CTessarineDlg::ShowRowTotal() {
    const QString strTotal = TotalFilesText(m_listFiles->topLevelItemCount());
    m_stcInfo->setText(strTotal);
    theApp.WriteLogLine(strTotal);
}

// ---- Remove, Next, Stop -------------------------------------------------------------------

void CTessarineDlg::OnClickedRemove() {
    // Three refusals come in order: a running worker, an empty list, then no selection.
    if (RefuseWhileBusy(kTextStopToRemove)) {
        return;
    }
    if (m_listFiles->topLevelItemCount() == 0) {
        ShowMessage(QStringLiteral("No file(s) is present in the list to remove."));
        return;
    }
    if (m_listFiles->selectedItems().isEmpty()) {
        ShowMessage(QStringLiteral("No file(s) selected to remove."));
        return;
    }
    // Deleting an item takes it out of the tree, and selectedItems returns its own list, so the
    // deletes do not disturb the list being walked.
    qDeleteAll(m_listFiles->selectedItems());
    if (m_listFiles->topLevelItemCount() > 0) {
        ShowRowTotal();
    } else {
        m_stcInfo->setText(kTextAddFiles);
    }
}

void CTessarineDlg::OnClickedRemoveAll() {
    if (RefuseWhileBusy(kTextStopToRemove)) {
        return;
    }
    if (m_listFiles->topLevelItemCount() == 0) {
        ShowMessage(QStringLiteral("No file is present in the list to remove"));
        return;
    }
    m_listFiles->clear();
    m_stcInfo->setText(kTextAddFiles);
    theApp.WriteLogLine(kTextAddFiles);
}

void CTessarineDlg::OnClickedNext() {
    if (RefuseWhileBusy(kTextStopToContinue)) {
        return;
    }
    if (m_listFiles->topLevelItemCount() == 0) {
        ShowMessage(QStringLiteral("Please add pst file(s) in list to continue the application."));
        return;
    }
    OpenNextPage(m_pSearchOptionDlg);
}

// Only a Yes drops the flag; the running worker notices at its next check and ends through
// ShowWorkEnded, which hides Stop and the bar.
void CTessarineDlg::OnClickedStop() {
    if (ShowMessage(QStringLiteral("Do you want to stop the running process."),
                    PromptIcon::Information, PromptButtons::YesNo) == PromptAnswer::Yes) {
        theApp.SetBusy(0);
    }
}
