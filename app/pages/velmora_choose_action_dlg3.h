#pragma once
// The criteria-and-action page: the comparison criteria that make up an item's identity, the
// outcome (new store files in an output folder, or one of six actions on the duplicates in
// the original files) and whether the resulting files join the mail profile. Its Next opens
// the run page.

#include "app/pages/wizard_page.h"

#include <QString>

class CVelmoraDuplicateInformationDlg4;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CVelmoraChooseActionDlg3 : public CWizardPage {
    Q_OBJECT
public:
    explicit CVelmoraChooseActionDlg3(CWizardPage* pParent);
    ~CVelmoraChooseActionDlg3() override;

    // ---- Handlers (public so that tests can press them) -------------------------------------
    void OnClickedNext();
    void OnSelchangeAction();
    void OnClickedBrowse();
    void OnClickedRemoveInOriginal();
    void OnClickedMakeNewPst();

protected:
    BOOL OnInitDialog() override;

private:
    void BindControls();
    void ConnectHandlers();
    void FillActionList();
    bool RefuseWhileRunPageWorks();
    QString StoreCriteria();
    bool ReadSubFolderName(int nAction);
    bool ReadOutputFolder();
    void ShowUncaptionedWarning(const QString& strText);

public:
    // ---- Members, in declaration order ------------------------------------------------------
    QComboBox* m_cmbAction = nullptr;                                // 1023 the six actions
    QCheckBox* m_chkText = nullptr;                                  // 1012
    QCheckBox* m_chkSubject = nullptr;                               // 1013
    QCheckBox* m_chkSenderEmail = nullptr;                           // 1014
    QCheckBox* m_chkSenderName = nullptr;                            // 1015
    QCheckBox* m_chkReceiverName = nullptr;                          // 1017
    QCheckBox* m_chkInternetHeader = nullptr;                        // 1024
    QCheckBox* m_chkSentTime = nullptr;                              // 1025
    QCheckBox* m_chkAttachments = nullptr;                           // 1026
    QLineEdit* m_edtSubFolderName = nullptr;                         // 1028
    CVelmoraDuplicateInformationDlg4* m_pDuplicateInfoDlg = nullptr; // the run page, a child
    QPushButton* m_btnBack = nullptr;                                // 1030
    QPushButton* m_btnClose = nullptr;                               // 2
    QPushButton* m_btnHelp = nullptr;                                // 1011
    QPushButton* m_btnNext = nullptr;                                // 1016
    QLabel* m_stcSubFolderLabel = nullptr;                           // 1032 "Enter Folder name:"
    QCheckBox* m_chkAddToProfile = nullptr;                          // 1035
    QLineEdit* m_edtOutputFolder = nullptr;                          // 1009
    QPushButton* m_btnBrowse = nullptr;                              // 1031 "...."
    QPushButton* m_btnMinimize = nullptr;                            // 1018
    QPushButton* m_btnCaptionClose = nullptr;                        // 1021
    QRadioButton* m_radMakeNewPst = nullptr;                         // 1037 "Make new pst file(s)"
    QRadioButton* m_radRemoveInOriginal = nullptr;                   // 1039
};
