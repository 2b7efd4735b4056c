#pragma once
// The page for a run on one store file. As it opens, a loader thread opens the file through
// the store layer and fills in its size, format, totals and a tree of its folders with check
// boxes (every folder ticked). Next stores the paths of the ticked folders for the run and
// opens the search-options page. A click on the file's path shows it in the file manager.

#include "app/pages/wizard_page.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <utility>
#include <vector>

class CLabel;
class CStoreFolder;
class CStoreSession;
class CVelmoraSearchOptionDlg2;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CVelmoraSinglePSTFileDlg : public CWizardPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 185;

    explicit CVelmoraSinglePSTFileDlg(CWizardPage* pParent);
    ~CVelmoraSinglePSTFileDlg() override;

    // The loader thread's body: 1 after a load, 0 after a refusal.
    static unsigned LoadPstThreadProc(CVelmoraSinglePSTFileDlg* pPage);
    // Records `folder` (only when bRoot is 1) and its whole sub-tree in m_arrFolders, in
    // pre-order, and adds their item counts to m_nTotalMails, which it returns. A folder that
    // no run could reach by its full path (it leads to a folder recorded before, or the store
    // lists the folder below itself) is neither recorded nor walked: it is counted, with the
    // folders below it, in theApp.m_nFoldersNotListed.
    int CollectFolders(const CStoreFolder& folder, int bRoot);
    // Puts the folder of record `nIndex` of m_arrFolders into the tree (user-interface thread):
    // by the pieces of its path, or, when its path does not spell out its folders' names (a
    // name with a backslash in it, or an empty one, on the way), as one node with its whole
    // name beneath its parent's node.
    void AddFolderNode(int nIndex);
    // The child of `pParent` (null: the top level) whose record is named exactly `strName`.
    QTreeWidgetItem* FindChildNode(const QString& strName, QTreeWidgetItem* pParent) const;
    // Appends the paths of the ticked folders, in tree order, to m_arrSelectedFolders; FALSE
    // (after telling the user) when no folder is ticked.
    BOOL CollectCheckedFolders();

    // Back and Close (with their busy refusals) are the shared ones of CWizardPage.
    void OnClickedNext();
    int OnLabelClicked();

    // Controls and state, in the order the page declares them; public like the other
    // pages' members, for the pages after it and for tests.
    QPushButton* m_btnHelp = nullptr;
    QPushButton* m_btnMinimize = nullptr;
    QPushButton* m_btnNext = nullptr;
    QPushButton* m_btnCaptionClose = nullptr;
    QPushButton* m_btnClose = nullptr;
    QTreeWidget* m_treeFolders = nullptr;
    // The next page; owned through Qt parenthood, replaced by each Next.
    CVelmoraSearchOptionDlg2* m_pSearchOptionDlg = nullptr;
    QPushButton* m_btnBack = nullptr;
    // Items of every kind in the file (shown as "Total Mails:").
    int m_nTotalMails = 0;
    // The folder pictures by FolderPicture index.
    std::vector<QIcon> m_imgFolders;
    QLabel* m_stcFileSize = nullptr;
    QLabel* m_stcFileType = nullptr;
    QLabel* m_stcTotalMails = nullptr;
    QLabel* m_stcTotalFolders = nullptr;
    CLabel* m_lblFileName = nullptr;
    QProgressBar* m_ctrlProgress = nullptr;

protected:
    BOOL OnInitDialog() override;

private:
    void SetUpFolderTree();
    void SetUpFileNameLabel();
    void RefuseLoad(CStoreSession* pSession, const QString& strMessage);
    void SetStaticText(QLabel* pStatic, const QString& strText);
    void ShowFileFormat(long nFormat);
    void BuildFolderTree();
    void FinishProgress();
    void CollectFoldersBelow(const CStoreFolder& folder, int nParent);
    // Appends the folder's record.
    int RecordFolder(const CStoreFolder& folder, const QString& strPath, int nParent,
                     const QString& strName);
    bool PathSpellsFolderNames(int nIndex);
    QList<QTreeWidgetItem*> TickedNodes() const;
    QTreeWidgetItem* InsertFolderNode(const QString& strName, int nIndex, QTreeWidgetItem* pParent);

    // The node that shows each record of m_arrFolders (null while it has none).
    QList<QTreeWidgetItem*> m_arrFolderNodes;
    // Per record: whether its path spells the names of its folder and those above it.
    std::vector<bool> m_arrPathSpellsNames;
    // The first child of a node (null: the top level) whose record bears a name.
    QHash<std::pair<QTreeWidgetItem*, QString>, QTreeWidgetItem*> m_mapChildNodes;
    // Top-level nodes made while the tree is built, put into the tree at its end.
    QList<QTreeWidgetItem*> m_arrTopNodes;
};
