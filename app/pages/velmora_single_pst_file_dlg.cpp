#include "app/pages/velmora_single_pst_file_dlg.h"

#include "app/pages/folder_pictures.h"
#include "app/pages/folder_tree_rules.h"
#include "app/pages/label.h"
#include "app/pages/source_page_controls.h"
#include "app/pages/velmora_search_option_dlg2.h"
#include "app/tessarine_app.h"
#include "engine/folder_walks.h"
#include "engine/store/store_objects.h"
#include "platform/com/apartment.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

constexpr int IDC_FOLDER_TREE = 1041;
constexpr int IDC_SINGLE_BACK = 1042;
constexpr int IDC_FILE_SIZE = 1043;
constexpr int IDC_FILE_TYPE = 1044;
constexpr int IDC_TOTAL_MAILS = 1045;
constexpr int IDC_TOTAL_FOLDERS = 1046;
constexpr int IDC_FILE_NAME = 1047;

// The path label's link colour, readable on the page's plain light face.
const QColor kLinkColour(6, 32, 153);

// The item data of a folder node: its record's index in m_arrFolders.
constexpr int kFolderIndexRole = Qt::UserRole;

const QString kTextNoStoreService =
    QStringLiteral("Please register \"Redemption.dll\" to continue the process.Please check the "
                   "32 bit Ms Outlook version should be installed on your system.");
const QString kTextNoMailClient =
    QStringLiteral("Please install MS Outlook(2000,2003,2007,2010 or higher version) and "
                   "configured it properly on your system to run application.");
const QString kTextNoFileManager =
    QStringLiteral("The folder of the PST file cannot be shown: no file manager is installed. "
                   "Please install one, such as pcmanfm.");
const QString kTextNoDesktopOpener =
    QStringLiteral("The folder of the PST file cannot be shown: ") + kTextInstallDesktopOpener;
const QString kTextSelectFolders =
    QStringLiteral("Please select folder(s) to continue the process.");

QString FileFormatText(long nFormat) {
    switch (nFormat) {
    case 1:
        return QStringLiteral("ANSI");
    case 2:
        return QStringLiteral("UNICODE");
    case 0:
        return QStringLiteral("UNKNOWN");
    default:
        return {};
    }
}

} // namespace

CVelmoraSinglePSTFileDlg::CVelmoraSinglePSTFileDlg(CWizardPage* pParent)
    : CWizardPage(
          kTemplateId, pParent,
          PageOptions().Back(IDC_SINGLE_BACK).CloseBusyText(kTextStopToContinue).PlainLook()) {
    RegisterSourcePageControlKinds();
}

CVelmoraSinglePSTFileDlg::~CVelmoraSinglePSTFileDlg() {
    // The loader fills this page's members until it ends.
    WaitForWorker();
}

BOOL CVelmoraSinglePSTFileDlg::OnInitDialog() {
    m_btnHelp = GetDlgItem<QPushButton>(IDC_HELP_BUTTON);
    m_btnMinimize = GetDlgItem<QPushButton>(IDC_MINIMIZE);
    m_btnNext = GetDlgItem<QPushButton>(IDC_NEXT);
    m_btnCaptionClose = GetDlgItem<QPushButton>(IDC_CAPTION_CLOSE);
    m_btnClose = GetDlgItem<QPushButton>(IDCANCEL);
    m_treeFolders = GetDlgItem<QTreeWidget>(IDC_FOLDER_TREE);
    m_btnBack = GetDlgItem<QPushButton>(IDC_SINGLE_BACK);
    m_stcFileSize = GetDlgItem<QLabel>(IDC_FILE_SIZE);
    m_stcFileType = GetDlgItem<QLabel>(IDC_FILE_TYPE);
    m_stcTotalMails = GetDlgItem<QLabel>(IDC_TOTAL_MAILS);
    m_stcTotalFolders = GetDlgItem<QLabel>(IDC_TOTAL_FOLDERS);
    m_lblFileName = GetDlgItem<CLabel>(IDC_FILE_NAME);
    m_ctrlProgress = GetDlgItem<QProgressBar>(IDC_PROGRESS);

    ConnectClicked(IDC_NEXT, &CVelmoraSinglePSTFileDlg::OnClickedNext);
    SetUpFolderTree();
    SetUpFileNameLabel();
    m_ctrlProgress->hide();

    // Busy before the loader starts, so that Next, Back and Close refuse from the first moment.
    theApp.SetBusy(1);
    StartWorker([this] { LoadPstThreadProc(this); });
    return TRUE;
}

void CVelmoraSinglePSTFileDlg::SetUpFolderTree() {
    m_imgFolders = MakeFolderPictures();
    m_treeFolders->setIconSize(QSize(16, 16));
    m_treeFolders->setHeaderHidden(true);
    m_treeFolders->setRootIsDecorated(true);
    m_treeFolders->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_treeFolders->setTextElideMode(Qt::ElideRight);
    m_treeFolders->setFrameShape(QFrame::StyledPanel);
}

void CVelmoraSinglePSTFileDlg::SetUpFileNameLabel() {
    m_lblFileName->setText(theApp.m_strSinglePstPath);
    m_lblFileName->SetLinkMode(kLinkColour);
    m_lblFileName->setToolTip(theApp.m_strSinglePstPath);
    connect(m_lblFileName, &CLabel::labelClicked, this, &CVelmoraSinglePSTFileDlg::OnLabelClicked);
}

unsigned CVelmoraSinglePSTFileDlg::LoadPstThreadProc(CVelmoraSinglePSTFileDlg* pPage) {
    CoInitialize(nullptr);
    CStoreSession* pSession = nullptr;
    if (!CreateStoreSession(pSession)) {
        pPage->RefuseLoad(pSession, kTextNoStoreService);
        return 0;
    }
    if (pSession->GetOutlookInfo().isEmpty()) {
        pPage->RefuseLoad(pSession, kTextNoMailClient);
        return 0;
    }
    pPage->StartProgressAnimation();

    const QString strPath = theApp.m_strSinglePstPath;
    const QString strSize = CTessarineApp::GetFileSizeText(strPath);
    theApp.WriteLogLine(QStringLiteral("PST file size: ") + strSize);
    pPage->SetStaticText(pPage->m_stcFileSize, strSize);
    theApp.m_strSinglePstSize = strSize;

    // Opening a path where nothing exists would create a new, empty store there; a file that
    // vanished since the first page is shown like one that cannot be opened.
    CMessageStore store;
    if (QFileInfo::exists(strPath)) {
        store =
            CMessageStore(pSession->OpenPstStore(strPath, VARIANT::fromI4(1), VARIANT::missing(),
                                                 VARIANT::missing(), VARIANT::missing()));
    }
    pPage->ShowFileFormat(store.GetFileFormat());

    CStoreFolder topFolder(store.GetTopFolder());
    theApp.m_arrFolders.clear();
    theApp.m_nFoldersNotListed = 0;
    pPage->m_nTotalMails = 0;
    pPage->CollectFolders(topFolder, 1);
    topFolder.ReleaseDispatch();

    const QString strTotalMails = QString::number(pPage->m_nTotalMails);
    theApp.WriteLogLine(QStringLiteral("Total number of emails in selected pst file: ") +
                        strTotalMails);
    pPage->SetStaticText(pPage->m_stcTotalMails, strTotalMails);
    const QString strTotalFolders = QString::number(theApp.m_arrFolders.size());
    theApp.WriteLogLine(QStringLiteral("Total number of folders in selected pst file: ") +
                        strTotalFolders);
    pPage->SetStaticText(pPage->m_stcTotalFolders, strTotalFolders);

    pPage->BuildFolderTree();
    pPage->FinishProgress();

    store.ReleaseDispatch();
    pSession->EndSession();
    theApp.ReleaseSession(pSession);
    theApp.SetBusy(0);
    return 1;
}

void CVelmoraSinglePSTFileDlg::RefuseLoad(CStoreSession* pSession, const QString& strMessage) {
    ShowMessage(strMessage);
    theApp.ReleaseSession(pSession);
    theApp.SetBusy(0);
    RunOnUiThread([this] { ReturnToParentPage(); });
}

void CVelmoraSinglePSTFileDlg::SetStaticText(QLabel* pStatic, const QString& strText) {
    RunOnUiThread([pStatic, &strText] { pStatic->setText(strText); });
}

void CVelmoraSinglePSTFileDlg::ShowFileFormat(long nFormat) {
    const QString strType = FileFormatText(nFormat);
    SetStaticText(m_stcFileType, strType);
    theApp.WriteLogLine(QStringLiteral("PST file type: ") +
                        (strType.isEmpty() ? QString::number(nFormat) : strType));
}

int CVelmoraSinglePSTFileDlg::CollectFolders(const CStoreFolder& folder, int bRoot) {
    // A reference of its own, so that the caller's wrapper stays its own to release.
    CStoreFolder current;
    current = folder;
    const QString strPath = current.GetFullPath();
    // The top folder's own name follows the leading pair of backslashes of its path.
    const int nRecord = bRoot == 1 ? RecordFolder(current, strPath, -1,
                                                  FolderNameOfPath(strPath, QStringLiteral("\\\\")))
                                   : -1;
    CollectFoldersBelow(current, nRecord);
    return m_nTotalMails;
}

namespace {

// A folder the loader has recorded: where the walk entered it, and its record.
struct LoadedFolder {
    int nPlace = CEnteredFolders::kTopPlace;
    int nRecord = -1;
};

} // namespace

// Pre-order, with the levels of the walk on the heap: a chain of folders of any depth cannot
// exhaust the loader's stack. The page has no Stop: a load always runs to its end.
void CVelmoraSinglePSTFileDlg::CollectFoldersBelow(const CStoreFolder& folder, int nParent) {
    CEnteredFolders entered;
    const auto always = [] { return true; };
    WalkFolderTree(
        folder, LoadedFolder{CEnteredFolders::kTopPlace, nParent},
        [&](const MetFolder& met, const LoadedFolder& parent) -> std::optional<LoadedFolder> {
            const QString strPath = met.folder.GetFullPath();
            const QString strName = FolderNameInPath(
                strPath,
                parent.nRecord >= 0 ? theApp.m_arrFolders.at(parent.nRecord).strPath : QString());
            // A folder the store did not deliver is recorded as it comes: it has nothing below.
            if (met.folder.m_lpDispatch == nullptr) {
                RecordFolder(met.folder, strPath, parent.nRecord, strName);
                return std::nullopt;
            }
            // A folder that no run could reach by its path is not offered: a run counts it.
            const CEnteredFolders::Entry entry = entered.Enter(parent.nPlace, strName);
            if (!entry.bFirst || met.bBelowItself) {
                theApp.m_nFoldersNotListed +=
                    CountFoldersNotReached(met.folder, entered, entry.nPlace, always);
                return std::nullopt;
            }
            return LoadedFolder{entry.nPlace,
                                RecordFolder(met.folder, strPath, parent.nRecord, strName)};
        },
        always);
}

int CVelmoraSinglePSTFileDlg::RecordFolder(const CStoreFolder& folder, const QString& strPath,
                                           int nParent, const QString& strName) {
    FolderInfo record;
    record.strPath = strPath;
    CItemCollection items(folder.GetItemCollection());
    record.nItemCount = items.GetCount();
    items.ReleaseDispatch();
    record.strName = strName;
    record.nParent = nParent;
    m_nTotalMails += record.nItemCount;
    theApp.m_arrFolders.append(record);
    return static_cast<int>(theApp.m_arrFolders.size() - 1);
}

// The nodes are made apart from the tree and put into it at the end, in one step: a node
// added to the shown tree would tell the tree about itself, its parent and every folder above.
void CVelmoraSinglePSTFileDlg::BuildFolderTree() {
    RunOnUiThread([this] {
        m_arrFolderNodes.clear();
        m_arrPathSpellsNames.clear();
        m_mapChildNodes.clear();
        m_arrTopNodes.clear();
        for (int i = 0; i < theApp.m_arrFolders.size(); ++i) {
            AddFolderNode(i);
        }
        m_treeFolders->addTopLevelItems(m_arrTopNodes);
        m_arrTopNodes.clear();
        // Every node with nodes below it is expanded.
        for (QTreeWidgetItemIterator it(m_treeFolders); *it != nullptr; ++it) {
            if ((*it)->childCount() > 0) {
                (*it)->setExpanded(true);
            }
        }
    });
}

void CVelmoraSinglePSTFileDlg::FinishProgress() {
    StopProgressAnimation();
    RunOnUiThread([this] { m_ctrlProgress->hide(); });
}

void CVelmoraSinglePSTFileDlg::AddFolderNode(int nIndex) {
    const FolderInfo& record = theApp.m_arrFolders.at(nIndex);
    if (m_arrFolderNodes.size() <= nIndex) {
        m_arrFolderNodes.resize(nIndex + 1);
    }
    const bool bSpellsNames = PathSpellsFolderNames(nIndex);
    QTreeWidgetItem* pParentNode =
        record.nParent >= 0 ? m_arrFolderNodes.value(record.nParent) : nullptr;
    if (!record.strPath.isEmpty() && !bSpellsNames) {
        m_arrFolderNodes[nIndex] = InsertFolderNode(record.strName, nIndex, pParentNode);
        return;
    }
    // When the path spells the names of the folders above, its pieces lead to the parent's
    // node, as they did for the parent's own path: only the last piece is left to look up.
    if (bSpellsNames && pParentNode != nullptr) {
        QTreeWidgetItem* pExisting = FindChildNode(record.strName, pParentNode);
        m_arrFolderNodes[nIndex] = pExisting != nullptr
                                       ? pExisting
                                       : InsertFolderNode(record.strName, nIndex, pParentNode);
        return;
    }
    QTreeWidgetItem* pParent = nullptr;
    for (const QString& strPiece : SplitFolderPath(CleanFolderPath(record.strPath))) {
        QTreeWidgetItem* pExisting = FindChildNode(strPiece, pParent);
        pParent = pExisting != nullptr ? pExisting : InsertFolderNode(strPiece, nIndex, pParent);
    }
    m_arrFolderNodes[nIndex] = pParent;
}

// True when the pieces of the record's path are the names of its folder and of the folders
// above it: no name on the way is empty or holds a backslash. Records come parent first, so
// the parent's answer is at hand.
bool CVelmoraSinglePSTFileDlg::PathSpellsFolderNames(int nIndex) {
    if (m_arrPathSpellsNames.size() <= static_cast<std::size_t>(nIndex)) {
        m_arrPathSpellsNames.resize(nIndex + 1, false);
    }
    const FolderInfo& record = theApp.m_arrFolders.at(nIndex);
    const bool bNameFits = !record.strName.isEmpty() && !record.strName.contains(QLatin1Char('\\'));
    const bool bParentFits =
        record.nParent < 0 || (record.nParent < nIndex && m_arrPathSpellsNames[record.nParent]);
    m_arrPathSpellsNames[nIndex] = bNameFits && bParentFits;
    return m_arrPathSpellsNames[nIndex];
}

// A child node is ticked as it is made, which is where ticking its parent leaves it; the
// parent's own tick follows from its children. A top-level node stays unticked until it has
// children.
QTreeWidgetItem* CVelmoraSinglePSTFileDlg::InsertFolderNode(const QString& strName, int nIndex,
                                                            QTreeWidgetItem* pParent) {
    const int nItemCount = theApp.m_arrFolders.at(nIndex).nItemCount;
    const QString strText = FolderNodeText(strName, nItemCount);
    auto* pNode = new QTreeWidgetItem(QStringList{strText});
    pNode->setToolTip(0, strText);
    pNode->setIcon(0, m_imgFolders.at(FolderPictureIndex(strName)));
    pNode->setFlags(pNode->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
    pNode->setCheckState(0, pParent == nullptr ? Qt::Unchecked : Qt::Checked);
    if (nItemCount != 0) {
        QFont bold = pNode->font(0);
        bold.setBold(true);
        pNode->setFont(0, bold);
    }
    pNode->setData(0, kFolderIndexRole, nIndex);
    if (pParent == nullptr) {
        m_arrTopNodes.append(pNode);
    } else {
        pParent->addChild(pNode);
    }
    // The first child of a parent with a name is the one that name finds.
    const std::pair<QTreeWidgetItem*, QString> key{pParent, theApp.m_arrFolders.at(nIndex).strName};
    if (!m_mapChildNodes.contains(key)) {
        m_mapChildNodes.insert(key, pNode);
    }
    return pNode;
}

QTreeWidgetItem* CVelmoraSinglePSTFileDlg::FindChildNode(const QString& strName,
                                                         QTreeWidgetItem* pParent) const {
    return m_mapChildNodes.value({pParent, strName}, nullptr);
}

BOOL CVelmoraSinglePSTFileDlg::CollectCheckedFolders() {
    // A node with children counts as ticked only while all of them are ticked: a part-ticked
    // node (which the iterator's own Checked filter would let through) is left out.
    QStringList paths;
    for (QTreeWidgetItem* pNode : TickedNodes()) {
        paths.append(theApp.m_arrFolders.at(pNode->data(0, kFolderIndexRole).toInt()).strPath);
    }
    if (paths.isEmpty()) {
        ShowMessage(kTextSelectFolders);
        return FALSE;
    }
    // Each folder is handed to the run once, also should two nodes show the same path.
    paths.removeDuplicates();
    theApp.m_arrSelectedFolders.append(paths);
    return TRUE;
}

// The nodes shown ticked, in tree order. The tree works out a node's tick from the whole
// sub-tree below it each time it is asked; here each node's tick comes from its children's,
// worked out once, children first.
QList<QTreeWidgetItem*> CVelmoraSinglePSTFileDlg::TickedNodes() const {
    QList<QTreeWidgetItem*> nodes;
    for (QTreeWidgetItemIterator it(m_treeFolders); *it != nullptr; ++it) {
        nodes.append(*it);
    }
    QHash<const QTreeWidgetItem*, bool> ticked;
    ticked.reserve(nodes.size());
    for (auto it = nodes.crbegin(); it != nodes.crend(); ++it) {
        const QTreeWidgetItem* pNode = *it;
        bool bTicked = true;
        if (pNode->childCount() > 0 && (pNode->flags() & Qt::ItemIsAutoTristate)) {
            for (int i = 0; i < pNode->childCount() && bTicked; ++i) {
                bTicked = ticked.value(pNode->child(i));
            }
        } else {
            bTicked = pNode->checkState(0) == Qt::Checked;
        }
        ticked.insert(pNode, bTicked);
    }
    QList<QTreeWidgetItem*> tickedNodes;
    for (QTreeWidgetItem* pNode : nodes) {
        if (ticked.value(pNode)) {
            tickedNodes.append(pNode);
        }
    }
    return tickedNodes;
}

void CVelmoraSinglePSTFileDlg::OnClickedNext() {
    if (RefuseWhileBusy(kTextStopToContinue)) {
        return;
    }
    theApp.m_arrSelectedFolders.clear();
    if (!CollectCheckedFolders()) {
        return;
    }
    OpenNextPage(m_pSearchOptionDlg);
}

int CVelmoraSinglePSTFileDlg::OnLabelClicked() {
    // Nothing to show the folder with is told, not passed over in silence.
    const QPointer<CVelmoraSinglePSTFileDlg> page(this);
    theApp.GetPrompts().ShowItemInFileManager(m_lblFileName->text(), [page](OpenFailure failure) {
        if (page != nullptr) {
            page->ShowMessage(failure == OpenFailure::NoDesktopOpener ? kTextNoDesktopOpener
                                                                      : kTextNoFileManager);
        }
    });
    return 1;
}
