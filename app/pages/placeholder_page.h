#pragma once
// A page that stands where a later page of the wizard is not built yet: the frame, Back and
// Close.

#include "app/pages/wizard_page.h"

class CPlaceholderPage : public CWizardPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 9000;
    explicit CPlaceholderPage(CWizardPage* pParent)
        : CWizardPage(kTemplateId, pParent, PageOptions().Back(IDC_BACK)) {}
};
