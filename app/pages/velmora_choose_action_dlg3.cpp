/*
 * Collects the duplicate-removal settings: which comparison criteria apply, whether to write new
 * store files to an output folder or act on the originals, the action and sub-folder name, and
 * whether the files join the profile. OnInitDialog binds controls, connects handlers, fills the
 * action list and sets defaults. Nothing reaches theApp until a radio handler sets the output mode
 * or Next runs. Next checks its inputs in a fixed order, writing each accepted value to theApp,
 * and then opens the run page.
 */
#include "app/pages/velmora_choose_action_dlg3.h"

#include "app/pages/desktop_folder.h"
#include "app/pages/output_folder.h"
#include "app/pages/velmora_duplicate_information_dlg4.h"
#include "app/tessarine_app.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <array>

namespace {

// Control ids of this page.
constexpr int IDC_OUTPUT_FOLDER = 1009;
constexpr int IDC_ACTION_HELP = 1011;
constexpr int IDC_ACTION_LIST = 1023;
constexpr int IDC_SUB_FOLDER_NAME = 1028;
constexpr int IDC_BROWSE = 1031;
constexpr int IDC_SUB_FOLDER_LABEL = 1032;
constexpr int IDC_ADD_TO_PROFILE = 1035;
constexpr int IDC_MAKE_NEW_PST = 1037;
constexpr int IDC_REMOVE_IN_ORIGINAL = 1039;

// The actions at their fixed positions: the index is the duplicate action.
const QStringList kActionTexts{
    QStringLiteral("Delete Permanently"),     QStringLiteral("Mark as expire"),
    QStringLiteral("Move to deleted folder"), QStringLiteral("Put flag"),
    QStringLiteral("Copy to sub folder"),     QStringLiteral("Move to sub folder"),
};
// These must match the positions in kActionTexts. The run page also recognises these two actions
// by their text, so renaming or reordering the entries breaks both checks.
constexpr int kActionCopyToSubFolder = 4;
constexpr int kActionMoveToSubFolder = 5;

// One comparison criterion: its box, the setting it drives and its name in the criteria
// text, in box order.
struct Criterion {
    int nControl;
    // A pointer to an int member of CTessarineApp; StoreCriteria writes 1 or 0 through it with
    // theApp.*pSetting.
    int CTessarineApp::*pSetting;
    const char* szName;
};
// BindControls takes its checkbox members by index from this table, and the criteria text lists
// names in this order. Reordering therefore changes both the bindings and the text.
constexpr std::array<Criterion, 8> kCriteria{{
    {1012, &CTessarineApp::m_bCompareText, "Text"},
    {1013, &CTessarineApp::m_bCompareSubject, "Subject"},
    {1014, &CTessarineApp::m_bCompareSenderEmail, "Sender Email"},
    {1015, &CTessarineApp::m_bCompareSenderName, "Sender Name"},
    {1017, &CTessarineApp::m_bCompareReceiverName, "Receiver Name"},
    {1024, &CTessarineApp::m_bCompareInternetHeader, "Internet Header"},
    {1025, &CTessarineApp::m_bCompareSentTime, "Date and time of sending"},
    {1026, &CTessarineApp::m_bCompareAttachments, "Attachment files"},
}};

const QString kTextNoCriterion =
    QStringLiteral("Please select atleast one comparison criteria to remove duplicate items from "
                   "pst file(s).");
const QString kTextEnterFolderName = QStringLiteral("Please enter folder name.");
const QString kTextBadOutputFolder =
    QStringLiteral("Please select valid destination path to save new PST files.");
const QString kTextBrowseTitle = QStringLiteral("Select location to save PST file(s).");

// Index 4 or 5 gives true; index 0 ("Delete Permanently") gives false.
bool AsksForSubFolder(int nAction) {
    return nAction == kActionCopyToSubFolder || nAction == kActionMoveToSubFolder;
}

// The help control is this page's own id 1011, plus the shared Back button.
PageOptions ChooseActionPageOptions() {
    PageOptions options;
    options.nHelpControl = IDC_ACTION_HELP;
    options.nBackControl = IDC_BACK;
    return options;
}

} // namespace

CVelmoraChooseActionDlg3::CVelmoraChooseActionDlg3(CWizardPage* pParent)
    : CWizardPage(177, pParent, ChooseActionPageOptions()) {}

CVelmoraChooseActionDlg3::~CVelmoraChooseActionDlg3() = default;

BOOL CVelmoraChooseActionDlg3::OnInitDialog() {
    BindControls();
    ConnectHandlers();
    FillActionList();
    // FillActionList blocks the combo's signals, so OnSelchangeAction does not run for the
    // starting index 0. The sub-folder fields are hidden here instead.
    m_edtSubFolderName->hide();
    m_stcSubFolderLabel->hide();
    for (const Criterion& criterion : kCriteria) {
        GetDlgItem<QCheckBox>(criterion.nControl)->setChecked(true);
    }
    m_radMakeNewPst->setChecked(true);
    // Called directly so the disabled action list, the enabled output edit and Browse, and
    // theApp.m_nOutputMode = 1 match the ticked default.
    OnClickedMakeNewPst();
    m_chkAddToProfile->setChecked(true);
    return TRUE;
}

void CVelmoraChooseActionDlg3::BindControls() {
    m_cmbAction = GetDlgItem<QComboBox>(IDC_ACTION_LIST);
    m_chkText = GetDlgItem<QCheckBox>(kCriteria[0].nControl);
    m_chkSubject = GetDlgItem<QCheckBox>(kCriteria[1].nControl);
    m_chkSenderEmail = GetDlgItem<QCheckBox>(kCriteria[2].nControl);
    m_chkSenderName = GetDlgItem<QCheckBox>(kCriteria[3].nControl);
    m_chkReceiverName = GetDlgItem<QCheckBox>(kCriteria[4].nControl);
    m_chkInternetHeader = GetDlgItem<QCheckBox>(kCriteria[5].nControl);
    m_chkSentTime = GetDlgItem<QCheckBox>(kCriteria[6].nControl);
    m_chkAttachments = GetDlgItem<QCheckBox>(kCriteria[7].nControl);
    m_edtSubFolderName = GetDlgItem<QLineEdit>(IDC_SUB_FOLDER_NAME);
    m_btnBack = GetDlgItem<QPushButton>(IDC_BACK);
    m_btnClose = GetDlgItem<QPushButton>(IDCANCEL);
    m_btnHelp = GetDlgItem<QPushButton>(IDC_ACTION_HELP);
    m_btnNext = GetDlgItem<QPushButton>(IDC_NEXT);
    m_stcSubFolderLabel = GetDlgItem<QLabel>(IDC_SUB_FOLDER_LABEL);
    m_chkAddToProfile = GetDlgItem<QCheckBox>(IDC_ADD_TO_PROFILE);
    m_edtOutputFolder = GetDlgItem<QLineEdit>(IDC_OUTPUT_FOLDER);
    m_btnBrowse = GetDlgItem<QPushButton>(IDC_BROWSE);
    m_btnMinimize = GetDlgItem<QPushButton>(IDC_MINIMIZE);
    m_btnCaptionClose = GetDlgItem<QPushButton>(IDC_CAPTION_CLOSE);
    m_radMakeNewPst = GetDlgItem<QRadioButton>(IDC_MAKE_NEW_PST);
    m_radRemoveInOriginal = GetDlgItem<QRadioButton>(IDC_REMOVE_IN_ORIGINAL);
}

void CVelmoraChooseActionDlg3::ConnectHandlers() {
    ConnectClicked(IDC_NEXT, &CVelmoraChooseActionDlg3::OnClickedNext);
    ConnectClicked(IDC_BROWSE, &CVelmoraChooseActionDlg3::OnClickedBrowse);
    ConnectClicked(IDC_MAKE_NEW_PST, &CVelmoraChooseActionDlg3::OnClickedMakeNewPst);
    ConnectClicked(IDC_REMOVE_IN_ORIGINAL, &CVelmoraChooseActionDlg3::OnClickedRemoveInOriginal);
    connect(m_cmbAction, &QComboBox::currentIndexChanged, this,
            &CVelmoraChooseActionDlg3::OnSelchangeAction);
}

// The actions stay in their fixed order: the list never sorts.
void CVelmoraChooseActionDlg3::FillActionList() {
    // Without the blocker, clear, addItems and setCurrentIndex would each reach OnSelchangeAction
    // while the list is half built.
    const QSignalBlocker blocker(m_cmbAction);
    m_cmbAction->clear();
    m_cmbAction->addItems(kActionTexts);
    m_cmbAction->setCurrentIndex(0);
}

void CVelmoraChooseActionDlg3::OnSelchangeAction() {
    // For example, picking "Move to sub folder" (index 5) shows the label and edit; picking "Put
    // flag" (3) hides them.
    const bool bShow = AsksForSubFolder(m_cmbAction->currentIndex());
    m_stcSubFolderLabel->setVisible(bShow);
    m_edtSubFolderName->setVisible(bShow);
}

void CVelmoraChooseActionDlg3::OnClickedMakeNewPst() {
    m_radMakeNewPst->setChecked(true);
    m_radRemoveInOriginal->setChecked(false);
    // In new-file mode the run summary does not report the action, so the list is greyed out. Next
    // still stores its current index.
    m_cmbAction->setEnabled(false);
    m_edtOutputFolder->setEnabled(true);
    m_btnBrowse->setEnabled(true);
    theApp.m_nOutputMode = 1;
}

void CVelmoraChooseActionDlg3::OnClickedRemoveInOriginal() {
    m_radMakeNewPst->setChecked(false);
    m_radRemoveInOriginal->setChecked(true);
    m_cmbAction->setEnabled(true);
    m_edtOutputFolder->setEnabled(false);
    m_btnBrowse->setEnabled(false);
    theApp.m_nOutputMode = 2;
}

// The browser starts at the desktop. When OutputFolderFromBrowser yields no folder, the edit keeps
// its text.
void CVelmoraChooseActionDlg3::OnClickedBrowse() {
    const QString strChosen =
        theApp.GetPrompts().BrowseForFolder(this, kTextBrowseTitle, DesktopFolder());
    if (const std::optional<QString> folder = OutputFolderFromBrowser(strChosen)) {
        m_edtOutputFolder->setText(*folder);
    }
}

// The run page must outlive its worker, which may still be ending after a Stop.
bool CVelmoraChooseActionDlg3::RefuseWhileRunPageWorks() {
    // Only an IsBusy() value of exactly 1 counts as busy. A worker still ending after Stop also
    // refuses, even though the busy flag is already clear.
    if (theApp.IsBusy() != 1 && !IsWorkerAliveInChain()) {
        return false;
    }
    ShowMessage(kTextStopToContinue);
    return true;
}

// Writes every criterion setting and returns the names of the ticked ones.
QString CVelmoraChooseActionDlg3::StoreCriteria() {
    QStringList names;
    for (const Criterion& criterion : kCriteria) {
        const bool bTicked = GetDlgItem<QCheckBox>(criterion.nControl)->isChecked();
        // Unticked criteria are written as 0 too, so every setting is overwritten on each Next.
        theApp.*criterion.pSetting = bTicked ? 1 : 0;
        if (bTicked) {
            names.append(QString::fromLatin1(criterion.szName));
        }
    }
    // Names are joined with a bare comma: Text and Subject ticked gives "Text,Subject". With none
    // ticked the result is empty, which Next treats as a refusal.
    return names.join(QLatin1Char(','));
}

// This box alone has no caption of its own: it shows the program's name, and no icon.
void CVelmoraChooseActionDlg3::ShowUncaptionedWarning(const QString& strText) {
    const QString strProgramName =
        QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    theApp.GetPrompts().MessageBox(this, strText, strProgramName, PromptIcon::None,
                                   PromptButtons::Ok);
}

// The sub-folder name, as typed, for the two actions that need one.
bool CVelmoraChooseActionDlg3::ReadSubFolderName(int nAction) {
    if (!AsksForSubFolder(nAction)) {
        // Other actions leave theApp.m_strSubFolderName as it was.
        return true;
    }
    const QString strName = m_edtSubFolderName->text();
    // Only an empty name is refused; spaces alone pass and are stored untrimmed.
    if (strName.isEmpty()) {
        ShowMessage(kTextEnterFolderName);
        return false;
    }
    theApp.m_strSubFolderName = strName;
    return true;
}

bool CVelmoraChooseActionDlg3::ReadOutputFolder() {
    // When the typed text is rejected, theApp.m_strOutputFolder keeps its earlier value.
    const std::optional<QString> folder = OutputFolderFromTyped(m_edtOutputFolder->text());
    if (!folder) {
        ShowMessage(kTextBadOutputFolder);
        return false;
    }
    theApp.m_strOutputFolder = *folder;
    return true;
}

void CVelmoraChooseActionDlg3::OnClickedNext() {
    // The busy check comes first, so a refused Next changes no settings.
    if (RefuseWhileRunPageWorks()) {
        return;
    }
    // The criterion settings are written even when the check below then refuses. Only
    // m_strCriteriaText waits for success.
    const QString strCriteria = StoreCriteria();
    if (strCriteria.isEmpty()) {
        ShowUncaptionedWarning(kTextNoCriterion);
        return;
    }
    theApp.m_strCriteriaText = strCriteria;

    const int nAction = m_cmbAction->currentIndex();
    if (!ReadSubFolderName(nAction)) {
        return;
    }
    // The action is stored only once its sub-folder name has been accepted.
    theApp.m_nAction = nAction;
    theApp.m_strActionText = m_cmbAction->itemText(nAction);

    // The output folder is read only in new-file mode; in original-file mode the edit is disabled
    // and ignored.
    if (m_radMakeNewPst->isChecked() && !ReadOutputFolder()) {
        return;
    }
    theApp.m_bAddToProfile = m_chkAddToProfile->isChecked() ? 1 : 0;
    // The earlier checks return before this point, so the run page opens only after every value
    // above has been stored.
    OpenNextPage(m_pDuplicateInfoDlg);
}
