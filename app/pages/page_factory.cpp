#include "app/pages/page_factory.h"

#include "app/pages/placeholder_page.h"

// HOOK for the source pages: replace each body by `return new <PageClass>(pParent);` when the
// single-PST page (CVelmoraSinglePSTFileDlg) and the file-list page (CTessarineDlg) exist.
CWizardPage* CreateSinglePstPage(CWizardPage* pParent) {
    return new CPlaceholderPage(pParent);
}

CWizardPage* CreateFileListPage(CWizardPage* pParent) {
    return new CPlaceholderPage(pParent);
}
