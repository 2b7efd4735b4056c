#pragma once
// The About box: product name, the maker's web site, support and sales addresses and rights
// notice; shown modally from every page's Help menu.

#include "app/pages/wizard_page.h"

#include <QFont>
#include <QLabel>
#include <QPushButton>

class CVelmoraAboutDlg : public CWizardPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 129;

    explicit CVelmoraAboutDlg(QWidget* pParent = nullptr);
    ~CVelmoraAboutDlg() override;

    void OnClickedOk();

protected:
    BOOL OnInitDialog() override;

private:
    void SetUpLink(QLabel* pLink, const QString& strPrefix, const QString& strAddress,
                   const QString& strToolTip);

public:
    QPushButton* m_btnOk = nullptr;      // IDOK 1
    QLabel* m_lnkWebSite = nullptr;      // 1031
    QLabel* m_lnkSupportMail = nullptr;  // 1003
    QLabel* m_lnkSalesMail = nullptr;    // 1010
    QLabel* m_stcRightsNotice = nullptr; // 1026
    QLabel* m_stcProductName = nullptr;  // 1027
    QFont m_fontTitle;                   // of the two statics
};
