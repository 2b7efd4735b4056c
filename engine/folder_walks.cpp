// The two recursive folder walks of a run: listing a store's folders with their item total,
// and rebuilding a store's folder tree under another store's top folder.

#include "engine/folder_walks.h"

#include "app/pages/velmora_duplicate_information_dlg4.h"
#include "app/tessarine_app.h"
#include "engine/store/store_objects.h"

#include <array>
#include <utility>

namespace {

LONG FolderItemCount(const CStoreFolder& folder) {
    const CItemCollection items(folder.GetItemCollection());
    return items.GetCount();
}

} // namespace

VARIANT OutputFolderClass(const QString& itemClass) {
    static const std::array<std::pair<QString, QString>, 6> classes = {{
        {QStringLiteral("IPM.Task"), QStringLiteral("IPF.Task")},
        {QStringLiteral("IPM.Note"), QStringLiteral("IPF.Note")},
        {QStringLiteral("IPM.Appointment"), QStringLiteral("IPF.Appointment")},
        {QStringLiteral("IPM.Contact"), QStringLiteral("IPF.Contact")},
        {QStringLiteral("IPM.StickyNote"), QStringLiteral("IPF.StickyNote")},
        {QStringLiteral("IPM.Journal"), QStringLiteral("IPM.Journal")},
    }};
    for (const auto& [sourceClass, folderClass] : classes)
        if (itemClass == sourceClass)
            return VARIANT::fromBstr(folderClass);
    return VARIANT::missing();
}

int CVelmoraDuplicateInformationDlg4::EnumerateFolders(CStoreFolder* pFolder, int bTopFolder) {
    if (pFolder == nullptr || pFolder->m_lpDispatch == nullptr)
        return m_nTotalItems;

    if (bTopFolder == 1) {
        m_arrFolderPaths.append(pFolder->GetFullPath());
        m_nTotalItems += FolderItemCount(*pFolder);
    }

    const CFolderCollection subFolders(pFolder->GetSubFolderCollection());
    const LONG count = subFolders.GetCount();
    for (LONG i = 1; i <= count && theApp.IsBusy() != 0; ++i) {
        CStoreFolder subFolder(subFolders.FindFolder(VARIANT::fromI4(i)));
        if (subFolder.m_lpDispatch == nullptr)
            continue;
        m_arrFolderPaths.append(subFolder.GetFullPath());
        m_nTotalItems += FolderItemCount(subFolder);
        EnumerateFolders(&subFolder, 0);
    }
    return m_nTotalItems;
}

void CVelmoraDuplicateInformationDlg4::CopyFolderTree(CStoreFolder* pSourceFolder,
                                                      CStoreFolder* pOutputFolder) {
    if (pSourceFolder == nullptr || pOutputFolder == nullptr)
        return;

    const CFolderCollection sourceSubFolders(pSourceFolder->GetSubFolderCollection());
    const LONG count = sourceSubFolders.GetCount();
    const CFolderCollection outputSubFolders(pOutputFolder->GetSubFolderCollection());

    for (LONG i = 1; i <= count && theApp.IsBusy() != 0; ++i) {
        CStoreFolder sourceSubFolder(sourceSubFolders.FindFolder(VARIANT::fromI4(i)));
        // A folder the store did not deliver has no name to copy: making a nameless folder in
        // the output would only add a stray folder, and there is nothing below it to walk.
        if (sourceSubFolder.m_lpDispatch == nullptr)
            continue;
        const QString name = sourceSubFolder.GetName();

        CStoreFolder counterpart(outputSubFolders.FindFolder(VARIANT::fromBstr(name)));
        if (counterpart.m_lpDispatch == nullptr && outputSubFolders.m_lpDispatch != nullptr) {
            counterpart = CStoreFolder(outputSubFolders.CreateFolder(
                name, OutputFolderClass(sourceSubFolder.GetItemClass())));
        }
        // Also with no counterpart: the walk goes on below and, finding no output folders
        // there, creates nothing.
        CopyFolderTree(&sourceSubFolder, &counterpart);
    }
}
