/*
 * Shows the modal About page: the product name, the rights notice and three clickable addresses
 * taken from CTessarineApp. The constructor prepares the title font, and OnInitDialog binds the
 * controls by id, fills them and connects OK. SetUpLink turns each address label into a link whose
 * click goes through the application's prompts to open the URL. OK only accepts the dialog.
 */
#include "app/pages/velmora_about_dlg.h"

#include "app/tessarine_app.h"

#include <QUrl>

CVelmoraAboutDlg::CVelmoraAboutDlg(QWidget* pParent)
    : CWizardPage(kTemplateId, pParent, PageOptions().Help(0).CaptionBar()),
      m_fontTitle(QStringLiteral("Arial")) {
    // With the SansSerif hint, Qt picks a sans-serif face when Arial is not installed.
    m_fontTitle.setPixelSize(15);
    m_fontTitle.setWeight(QFont::DemiBold);
    m_fontTitle.setStyleHint(QFont::SansSerif);
    setModal(true);
}

CVelmoraAboutDlg::~CVelmoraAboutDlg() = default;

// The controls must be bound first: SetUpLink and setText below use these pointers.
BOOL CVelmoraAboutDlg::OnInitDialog() {
    m_btnOk = GetDlgItem<QPushButton>(IDOK);
    m_lnkWebSite = GetDlgItem<QLabel>(1031);
    m_lnkSupportMail = GetDlgItem<QLabel>(1003);
    m_lnkSalesMail = GetDlgItem<QLabel>(1010);
    m_stcRightsNotice = GetDlgItem<QLabel>(1026);
    m_stcProductName = GetDlgItem<QLabel>(1027);
    ConnectClicked(IDOK, &CVelmoraAboutDlg::OnClickedOk);

    SetUpLink(m_lnkWebSite, QString(), CTessarineApp::GetWebSiteAddress(),
              QStringLiteral("Company website"));
    SetUpLink(m_lnkSupportMail, QStringLiteral("mailto:"), CTessarineApp::GetSupportMailAddress(),
              QStringLiteral("Support email address"));
    SetUpLink(m_lnkSalesMail, QStringLiteral("mailto:"), CTessarineApp::GetSalesMailAddress(),
              QStringLiteral("Sales email address"));
    m_stcRightsNotice->setText(CTessarineApp::GetRightsNotice());
    m_stcProductName->setText(kAppCaption);
    // Only the rights notice and product name get the title font; the three links keep the page
    // font.
    m_stcRightsNotice->setFont(m_fontTitle);
    m_stcProductName->setFont(m_fontTitle);
    return TRUE;
}

// Placeholders are filled by number, not by position in the template. The escaped href fills %1,
// the shown address %2 and the palette's link colour %3. With prefix "mailto:" the href becomes
// "mailto:" plus the address, while the label shows the bare address.
void CVelmoraAboutDlg::SetUpLink(QLabel* pLink, const QString& strPrefix, const QString& strAddress,
                                 const QString& strToolTip) {
    // The link shows its own address; a click hands prefix and address to the desktop.
    pLink->setText(QStringLiteral("<a href=\"%1\"><span style=\"color: %3;\">%2</span></a>")
                       .arg(QString(strPrefix + strAddress).toHtmlEscaped(),
                            strAddress.toHtmlEscaped(), palette().color(QPalette::Link).name()));
    pLink->setToolTip(strToolTip);
    pLink->setFocusPolicy(Qt::NoFocus);
    // The slot receives the href, not the shown text, so mail links open with their prefix.
    connect(pLink, &QLabel::linkActivated, this,
            [](const QString& link) { theApp.GetPrompts().OpenUrl(QUrl(link)); });
}

// OK only accepts; the page holds no settings to store.
void CVelmoraAboutDlg::OnClickedOk() {
    accept();
}
