#include "app/pages/page_factory.h"

#include "app/pages/tessarine_dlg.h"
#include "app/pages/velmora_single_pst_file_dlg.h"

CWizardPage* CreateSinglePstPage(CWizardPage* pParent) {
    return new CVelmoraSinglePSTFileDlg(pParent);
}

CWizardPage* CreateFileListPage(CWizardPage* pParent) {
    return new CTessarineDlg(pParent);
}
