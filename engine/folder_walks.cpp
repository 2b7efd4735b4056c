// The two folder walks of a run: listing a store's folders with their item total,
// and rebuilding a store's folder tree under another store's top folder.

#include "engine/folder_walks.h"

#include "app/pages/velmora_duplicate_information_dlg4.h"
#include "app/tessarine_app.h"
#include "engine/store/store_failures.h"
#include "engine/store/store_objects.h"

#include <array>
#include <utility>
#include <vector>

namespace {

const QString kNotReachedText = QStringLiteral("The folder cannot be reached by its full path.");

LONG FolderItemCount(const CStoreFolder& folder) {
    const CItemCollection items(folder.GetItemCollection());
    return items.GetCount();
}

// Walks the folders below `folder` in pre-order, keeping its levels on the heap so that a chain
// of any depth cannot exhaust the stack; stops when the run is stopped. `visit` sees each
// sub-folder as the store delivers it (null when it did not) and says whether to walk below it.
template <class Visit> void WalkFoldersBelow(const CStoreFolder& folder, Visit visit) {
    std::vector<SubFolderLevel> levels;
    levels.emplace_back(folder);
    while (!levels.empty()) {
        SubFolderLevel& level = levels.back();
        if (level.Done() || theApp.IsBusy() == 0) {
            levels.pop_back();
            continue;
        }
        CStoreFolder subFolder(level.FetchNext());
        if (visit(subFolder))
            levels.emplace_back(subFolder);
    }
}

// A folder whose full path the walk has entered before cannot be reached by that path: two
// folders can share one (a folder named "a\b" beside a folder "a" that holds "b"), and a
// folder listed below itself repeats its own. The path leads to the other folder, so this one
// and every folder below it are left out; the number left out, for the walk to report.
int CountFoldersNotReached(const CStoreFolder& folder, EnteredFolders& entered) {
    RecordStoreFailure(kNotReachedText);
    int nFolders = 1;
    WalkFoldersBelow(folder, [&](const CStoreFolder& subFolder) {
        ++nFolders;
        return subFolder.m_lpDispatch != nullptr && EnterFolder(entered, subFolder.GetFullPath());
    });
    return nFolders;
}

// Lists the folders below `folder` in pre-order, each with its path and item count; a folder
// met again is neither listed nor walked a second time. A folder that cannot be listed is
// counted in the page's folders not listed.
void ListFoldersBelow(CVelmoraDuplicateInformationDlg4& page, const CStoreFolder& folder,
                      EnteredFolders& entered) {
    WalkFoldersBelow(folder, [&](const CStoreFolder& subFolder) {
        if (subFolder.m_lpDispatch == nullptr) {
            ++page.m_nFoldersNotListed;
            return false;
        }
        const QString path = subFolder.GetFullPath();
        if (!EnterFolder(entered, path)) {
            page.m_nFoldersNotListed += CountFoldersNotReached(subFolder, entered);
            return false;
        }
        page.m_arrFolderPaths.append(path);
        page.m_nTotalItems += FolderItemCount(subFolder);
        return true;
    });
}

// A level of the tree copy: the source folder's sub-folders and its counterpart's.
struct CopyLevel {
    SubFolderLevel source;
    CFolderCollection outputSubFolders;
};

// Makes the counterparts of the folders below `source` below `output`, entering each source
// folder once, and counts in `nNotCopied` the source folders left without a counterpart.
void CopyFoldersBelow(const CStoreFolder& source, const CStoreFolder& output,
                      EnteredFolders& entered, int& nNotCopied) {
    std::vector<CopyLevel> levels;
    levels.push_back({SubFolderLevel(source), CFolderCollection(output.GetSubFolderCollection())});
    while (!levels.empty()) {
        CopyLevel& level = levels.back();
        if (level.source.Done() || theApp.IsBusy() == 0) {
            levels.pop_back();
            continue;
        }
        CStoreFolder sourceSubFolder(level.source.FetchNext());
        // A folder the store did not deliver has no name to copy: making a nameless folder in
        // the output would only add a stray folder, and there is nothing below it to walk.
        if (sourceSubFolder.m_lpDispatch == nullptr) {
            ++nNotCopied;
            continue;
        }
        if (!EnterFolder(entered, sourceSubFolder.GetFullPath())) {
            nNotCopied += CountFoldersNotReached(sourceSubFolder, entered);
            continue;
        }
        const QString name = sourceSubFolder.GetName();

        const CFolderCollection& outputSubFolders = level.outputSubFolders;
        CStoreFolder counterpart(outputSubFolders.FindFolder(VARIANT::fromBstr(name)));
        if (counterpart.m_lpDispatch == nullptr && outputSubFolders.m_lpDispatch != nullptr) {
            counterpart = CStoreFolder(outputSubFolders.CreateFolder(
                name, OutputFolderClass(sourceSubFolder.GetItemClass())));
        }
        if (counterpart.m_lpDispatch == nullptr)
            ++nNotCopied;
        // Also with no counterpart: the walk goes on below and, finding no output folders
        // there, creates nothing and counts each folder it passes.
        levels.push_back({SubFolderLevel(sourceSubFolder),
                          CFolderCollection(counterpart.GetSubFolderCollection())});
    }
}

} // namespace

SubFolderLevel::SubFolderLevel(const CStoreFolder& folder)
    : m_subFolders(folder.GetSubFolderCollection()), m_nCount(m_subFolders.GetCount()) {}

IDispatch* SubFolderLevel::FetchNext() {
    return m_subFolders.FindFolder(VARIANT::fromI4(m_nNext++));
}

bool EnterFolder(EnteredFolders& entered, const QString& path) {
    return entered.insert(path).second;
}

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

    EnteredFolders entered;
    const QString path = pFolder->GetFullPath();
    EnterFolder(entered, path);
    if (bTopFolder == 1) {
        m_arrFolderPaths.append(path);
        m_nTotalItems += FolderItemCount(*pFolder);
    }
    ListFoldersBelow(*this, *pFolder, entered);
    return m_nTotalItems;
}

void CVelmoraDuplicateInformationDlg4::CopyFolderTree(CStoreFolder* pSourceFolder,
                                                      CStoreFolder* pOutputFolder) {
    m_nFoldersNotCopied = 0;
    if (pSourceFolder == nullptr || pOutputFolder == nullptr)
        return;
    EnteredFolders entered;
    EnterFolder(entered, pSourceFolder->GetFullPath());
    int nNotCopied = 0;
    CopyFoldersBelow(*pSourceFolder, *pOutputFolder, entered, nNotCopied);
    // Without an output store there was nothing to make folders in: the store that is missing
    // is what gets reported, not each of its folders.
    if (pOutputFolder->m_lpDispatch != nullptr)
        m_nFoldersNotCopied = nNotCopied;
}
