#pragma once
// Where the select-file page gets its two next pages. The single-PST page and the file-list
// page are created here, so that the select-file page depends on nothing but this file.

class CWizardPage;

// The single-PST page (one store file), with `pParent` as its parent page.
CWizardPage* CreateSinglePstPage(CWizardPage* pParent);
// The file-list page (a list of store files), with `pParent` as its parent page.
CWizardPage* CreateFileListPage(CWizardPage* pParent);
