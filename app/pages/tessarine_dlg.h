#pragma once
// The page for a run on a list of store files. Add takes files from a file dialog (several
// at once), Search walks a folder tree for files with the extension "pst"; both fill the list
// on a worker thread with a progress bar and a Stop button. Remove and Remove All take rows
// out. The list itself is the run's file list (CTessarineApp::SetFileList): column 0 the
// path, column 1 the size text, rows in the order they were added.

#include "app/pages/wizard_page.h"

#include <QIcon>
#include <QStringList>
#include <set>
#include <sys/types.h>
#include <utility>

class CEllipsisLabel;
class CVelmoraSearchOptionDlg2;
class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;

class CTessarineDlg : public CWizardPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 102;

    explicit CTessarineDlg(CWizardPage* pParent);
    ~CTessarineDlg() override;

    // Worker bodies; each returns 1. `names` are the files chosen in the dialog (empty after
    // Cancel); `strFolder` is the existing folder chosen in the browser.
    static unsigned AddFilesThreadProc(CTessarineDlg* pPage, const QStringList& names);
    static unsigned SearchFilesThreadProc(CTessarineDlg* pPage, const QString& strFolder);
    // The recursive walk of Search (worker thread): every file whose extension is
    // `strExtension`, hidden ones included; links to folders are followed, each folder on
    // disk is walked once (so a link that leads back up the tree ends there), and a folder
    // that cannot be read is passed over. Stops at the next entry once the busy flag drops.
    void SearchFolder(QString strFolder, QString strExtension);
    // TRUE unless a row names the same file (user-interface thread).
    BOOL IsNotListed(QString strPath) const;

    void OnClickedAdd();
    void OnClickedSearch();
    void OnClickedRemove();
    void OnClickedRemoveAll();
    void OnClickedNext();
    void OnClickedStop();

    // Controls and state, in the order the page declares them; public like the other
    // pages' members, for the pages after it and for tests.
    QIcon m_hIcon;
    QIcon m_imageList;
    QTreeWidget* m_listFiles = nullptr;
    QPushButton* m_btnAdd = nullptr;
    QPushButton* m_btnSearch = nullptr;
    QPushButton* m_btnRemove = nullptr;
    QPushButton* m_btnRemoveAll = nullptr;
    QProgressBar* m_ctrlProgress = nullptr;
    QPushButton* m_btnHelp = nullptr;
    QPushButton* m_btnNext = nullptr;
    QPushButton* m_btnClose = nullptr;
    QPushButton* m_btnStop = nullptr;
    QLabel* m_stcStatus = nullptr;
    CEllipsisLabel* m_stcInfo = nullptr;
    // The next page; owned through Qt parenthood, replaced by each Next.
    CVelmoraSearchOptionDlg2* m_pSearchOptionDlg = nullptr;
    QPushButton* m_btnMinimize = nullptr;
    QPushButton* m_btnCaptionClose = nullptr;

protected:
    BOOL OnInitDialog() override;

private:
    void SetUpFileList();
    void SetUpButtons();
    // Steps shared by the two workers, run on the user-interface thread.
    void ShowWorkStarted();
    void ShowWorkEnded();
    void AppendRow(const QString& strPath, bool bWithIcon);
    void OnSearchMatch(const QString& strPath);
    void ShowRowTotal();

    // The folders one Search has walked, by device and inode (worker thread only).
    std::set<std::pair<dev_t, ino_t>> m_walkedFolders;
};
