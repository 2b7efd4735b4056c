#pragma once
// The first page and the program's main window: one store file (typed or browsed) or a list
// of store files. Its initialisation creates the log file; Next stores the choice and opens
// the single-PST page or the file-list page.

#include "app/pages/wizard_page.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

class CVelmoraSelectFileDlg1 : public CWizardPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 184;

    explicit CVelmoraSelectFileDlg1(QWidget* pParent = nullptr);
    ~CVelmoraSelectFileDlg1() override;

    void OnClickedSingleRadio();
    void OnClickedMultipleRadio();
    void OnClickedBrowse();
    void OnClickedNext();

protected:
    // Returns the result of creating the log file.
    BOOL OnInitDialog() override;

public:
    QLineEdit* m_editPstPath = nullptr;         // 1009
    QRadioButton* m_radioSinglePst = nullptr;   // 1038
    QRadioButton* m_radioMultiplePst = nullptr; // 1037
    QPushButton* m_btnBrowse = nullptr;         // 1031
    QPushButton* m_btnHelp = nullptr;           // 1008
    QPushButton* m_btnNext = nullptr;           // 1016
    QPushButton* m_btnMinimize = nullptr;       // 1018
    QPushButton* m_btnCaptionClose = nullptr;   // 1021
    QPushButton* m_btnClose = nullptr;          // 2
    CWizardPage* m_pListDlg = nullptr;          // next page in list mode
    CWizardPage* m_pSinglePstDlg = nullptr;     // next page in single mode
};
