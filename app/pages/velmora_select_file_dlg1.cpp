/*
 * Is the first page: it picks one store file by path, or a list of files. Initialisation binds the
 * controls, routes the clicks, starts in single-file mode and returns the result of creating the
 * log file. Next checks the choice, stores it in theApp and opens the single-file page or the
 * file-list page.
 */
#include "app/pages/velmora_select_file_dlg1.h"

#include "app/pages/page_factory.h"
#include "app/tessarine_app.h"

#include <QFileInfo>

CVelmoraSelectFileDlg1::CVelmoraSelectFileDlg1(QWidget* pParent)
    : CWizardPage(kTemplateId, pParent) {}

CVelmoraSelectFileDlg1::~CVelmoraSelectFileDlg1() = default;

BOOL CVelmoraSelectFileDlg1::OnInitDialog() {
    // Controls are found by their numeric ids: 1009 path, 1038 single, 1037 multiple, 1031 browse.
    m_editPstPath = GetDlgItem<QLineEdit>(1009);
    m_radioSinglePst = GetDlgItem<QRadioButton>(1038);
    m_radioMultiplePst = GetDlgItem<QRadioButton>(1037);
    m_btnBrowse = GetDlgItem<QPushButton>(1031);
    m_btnHelp = GetDlgItem<QPushButton>(IDC_HELP_BUTTON);
    m_btnNext = GetDlgItem<QPushButton>(IDC_NEXT);
    m_btnMinimize = GetDlgItem<QPushButton>(IDC_MINIMIZE);
    m_btnCaptionClose = GetDlgItem<QPushButton>(IDC_CAPTION_CLOSE);
    m_btnClose = GetDlgItem<QPushButton>(IDCANCEL);

    ConnectClicked(1038, &CVelmoraSelectFileDlg1::OnClickedSingleRadio);
    ConnectClicked(1037, &CVelmoraSelectFileDlg1::OnClickedMultipleRadio);
    ConnectClicked(1031, &CVelmoraSelectFileDlg1::OnClickedBrowse);
    ConnectClicked(IDC_NEXT, &CVelmoraSelectFileDlg1::OnClickedNext);

    m_radioSinglePst->setChecked(true);
    // Enables the path box and the Browse button for the default single-file mode.
    OnClickedSingleRadio();
    // A failure to create the log file becomes this page's initialisation result.
    return theApp.CreateLogFile(this);
}

void CVelmoraSelectFileDlg1::OnClickedSingleRadio() {
    m_radioMultiplePst->setChecked(false);
    m_radioSinglePst->setChecked(true);
    m_editPstPath->setEnabled(true);
    m_btnBrowse->setEnabled(true);
}

void CVelmoraSelectFileDlg1::OnClickedMultipleRadio() {
    m_radioMultiplePst->setChecked(true);
    m_radioSinglePst->setChecked(false);
    m_editPstPath->setEnabled(false);
    m_btnBrowse->setEnabled(false);
}

void CVelmoraSelectFileDlg1::OnClickedBrowse() {
    ShowMessage(QStringLiteral("Please make sure that pst file is not password protected and "
                               "corrupted."));
    // The filter matches every name that ends in "pst".
    const QString path = theApp.GetPrompts().GetOpenFileName(this, QString(), QString(),
                                                             QStringLiteral(".PST Files (*pst)"));
    // A cancelled dialog returns an empty path and leaves the typed text as it was.
    if (!path.isEmpty()) {
        m_editPstPath->setText(path);
    }
}

void CVelmoraSelectFileDlg1::OnClickedNext() {
    if (m_radioSinglePst->isChecked()) {
        const QString path = m_editPstPath->text();
        // The path has to name something that exists when Next is pressed; otherwise the page
        // stays.
        if (path.isEmpty() || !QFileInfo::exists(path)) {
            ShowMessage(QStringLiteral("Please enter valid PST file to continue the process."));
            return;
        }
        theApp.m_strSinglePstPath = path;
        theApp.m_nSourceMode = 1;
        // The earlier single-file page is deleted, so a new one loads the newly chosen path when
        // it initialises.
        delete m_pSinglePstDlg;
        m_pSinglePstDlg = nullptr;
        theApp.WriteLogLine(path + QStringLiteral(" pst file is selected."));
        OpenNextPage(m_pSinglePstDlg, CreateSinglePstPage);
    } else if (m_radioMultiplePst->isChecked()) {
        theApp.m_nSourceMode = 2;
        // The file-list page is not recreated; OpenNextPage gets the pointer held from any earlier
        // visit.
        OpenNextPage(m_pListDlg, CreateFileListPage);
    }
}
