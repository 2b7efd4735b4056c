// The two folder walks of a run: listing a store's folders with their item total,
// and rebuilding a store's folder tree under another store's top folder.

#include "engine/folder_walks.h"

#include "app/pages/velmora_duplicate_information_dlg4.h"
#include "app/tessarine_app.h"
#include "engine/store/store_failures.h"
#include "engine/store/store_objects.h"

#include <array>
#include <utility>

namespace {

const QString kNotReachedText = QStringLiteral("The folder cannot be reached by its full path.");

LONG FolderItemCount(const CStoreFolder& folder) {
    const CItemCollection items(folder.GetItemCollection());
    return items.GetCount();
}

bool RunGoesOn() {
    return theApp.IsBusy() != 0;
}

// A folder listed by the run's walk: where it was entered, and its full path.
struct ListedFolder {
    int nPlace = CEnteredFolders::kTopPlace;
    QString path;
};

// Lists the folders below `folder` (listed as `top`) in pre-order, each with its path and item
// count. A folder that cannot be listed, or cannot be reached by its path, is counted in the
// page's folders not listed.
void ListFoldersBelow(CVelmoraDuplicateInformationDlg4& page, const CStoreFolder& folder,
                      ListedFolder top) {
    CEnteredFolders entered;
    WalkFolderTree(
        folder, std::move(top),
        [&](const MetFolder& met, const ListedFolder& parent) -> std::optional<ListedFolder> {
            if (met.folder.m_lpDispatch == nullptr) {
                ++page.m_nFoldersNotListed;
                return std::nullopt;
            }
            QString path = met.folder.GetFullPath();
            const CEnteredFolders::Entry entry =
                entered.Enter(parent.nPlace, FolderNameInPath(path, parent.path));
            if (!entry.bFirst || met.bBelowItself) {
                page.m_nFoldersNotListed +=
                    CountFoldersNotReached(met.folder, entered, entry.nPlace, RunGoesOn);
                return std::nullopt;
            }
            page.m_arrFolderPaths.append(path);
            page.m_nTotalItems += FolderItemCount(met.folder);
            return ListedFolder{entry.nPlace, std::move(path)};
        },
        RunGoesOn);
}

// A folder of the tree copy: where the source folder was entered, and its counterpart's
// sub-folders.
struct CopiedFolder {
    int nPlace = CEnteredFolders::kTopPlace;
    CFolderCollection outputSubFolders;
};

// Makes the counterparts of the folders below `source` below `output`, entering each source
// folder once, and counts in `nNotCopied` the source folders left without a counterpart.
void CopyFoldersBelow(const CStoreFolder& source, const CStoreFolder& output, int& nNotCopied) {
    CEnteredFolders entered;
    CopiedFolder top{CEnteredFolders::kTopPlace,
                     CFolderCollection(output.GetSubFolderCollection())};
    WalkFolderTree(
        source, std::move(top),
        [&](const MetFolder& met, const CopiedFolder& parent) -> std::optional<CopiedFolder> {
            const CStoreFolder& sourceSubFolder = met.folder;
            // A folder the store did not deliver has no name to copy: making a nameless
            // folder in the output would only add a stray folder, and there is nothing below
            // it to walk.
            if (sourceSubFolder.m_lpDispatch == nullptr) {
                ++nNotCopied;
                return std::nullopt;
            }
            const QString name = sourceSubFolder.GetName();
            const CEnteredFolders::Entry entry = entered.Enter(parent.nPlace, name);
            if (!entry.bFirst || met.bBelowItself) {
                nNotCopied +=
                    CountFoldersNotReached(sourceSubFolder, entered, entry.nPlace, RunGoesOn);
                return std::nullopt;
            }
            const CFolderCollection& outputSubFolders = parent.outputSubFolders;
            CStoreFolder counterpart(outputSubFolders.FindFolder(VARIANT::fromBstr(name)));
            if (counterpart.m_lpDispatch == nullptr && outputSubFolders.m_lpDispatch != nullptr) {
                counterpart = CStoreFolder(outputSubFolders.CreateFolder(
                    name, OutputFolderClass(sourceSubFolder.GetItemClass())));
            }
            if (counterpart.m_lpDispatch == nullptr)
                ++nNotCopied;
            // Also with no counterpart: the walk goes on below and, finding no output folders
            // there, creates nothing and counts each folder it passes.
            return CopiedFolder{entry.nPlace,
                                CFolderCollection(counterpart.GetSubFolderCollection())};
        },
        RunGoesOn);
}

} // namespace

SubFolderLevel::SubFolderLevel(const CStoreFolder& folder)
    : m_subFolders(folder.GetSubFolderCollection()), m_nCount(m_subFolders.GetCount()) {}

IDispatch* SubFolderLevel::FetchNext() {
    return m_subFolders.FindFolder(VARIANT::fromI4(m_nNext++));
}

CEnteredFolders::Entry CEnteredFolders::Enter(int nParentPlace, const QString& name) {
    int nPlace = nParentPlace;
    qsizetype nStart = 0;
    while (true) {
        const qsizetype nEnd = name.indexOf(QLatin1Char('\\'), nStart);
        // The usual name has no backslash: its one piece is the name itself.
        const QString piece = nStart == 0 && nEnd < 0 ? name
                              : nEnd < 0              ? name.mid(nStart)
                                                      : name.mid(nStart, nEnd - nStart);
        auto it = m_places.find(Step{nPlace, piece});
        if (it == m_places.end())
            it = m_places.insert(Step{nPlace, piece}, Place{m_nPlaces++, false});
        nPlace = it->nPlace;
        if (nEnd < 0) {
            const bool bFirst = !it->bEntered;
            it->bEntered = true;
            return {nPlace, bFirst};
        }
        nStart = nEnd + 1;
    }
}

QString FolderNameInPath(const QString& path, const QString& parentPath) {
    const qsizetype nParent = parentPath.size();
    if (nParent > 0 && path.size() > nParent && path.startsWith(parentPath) &&
        path.at(nParent) == QLatin1Char('\\'))
        return path.mid(nParent + 1);
    return path.mid(path.lastIndexOf(QLatin1Char('\\')) + 1);
}

QString FolderNotReachedText() {
    return kNotReachedText;
}

int CountFoldersNotReached(const CStoreFolder& folder, CEnteredFolders& entered, int nPlace,
                           const std::function<bool()>& goOn) {
    RecordStoreFailure(kNotReachedText);
    int nFolders = 1;
    WalkFolderTree(
        folder, nPlace,
        [&](const MetFolder& met, int nParentPlace) -> std::optional<int> {
            ++nFolders;
            if (met.folder.m_lpDispatch == nullptr)
                return std::nullopt;
            const CEnteredFolders::Entry entry = entered.Enter(nParentPlace, met.folder.GetName());
            if (!entry.bFirst || met.bBelowItself)
                return std::nullopt;
            return entry.nPlace;
        },
        goOn);
    return nFolders;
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

    QString path = pFolder->GetFullPath();
    if (bTopFolder == 1) {
        m_arrFolderPaths.append(path);
        m_nTotalItems += FolderItemCount(*pFolder);
    }
    ListFoldersBelow(*this, *pFolder, ListedFolder{CEnteredFolders::kTopPlace, std::move(path)});
    return m_nTotalItems;
}

void CVelmoraDuplicateInformationDlg4::CopyFolderTree(CStoreFolder* pSourceFolder,
                                                      CStoreFolder* pOutputFolder) {
    m_nFoldersNotCopied = 0;
    if (pSourceFolder == nullptr || pOutputFolder == nullptr)
        return;
    int nNotCopied = 0;
    CopyFoldersBelow(*pSourceFolder, *pOutputFolder, nNotCopied);
    // Without an output store there was nothing to make folders in: the store that is missing
    // is what gets reported, not each of its folders.
    if (pOutputFolder->m_lpDispatch != nullptr)
        m_nFoldersNotCopied = nNotCopied;
}
