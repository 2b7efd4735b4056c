#pragma once
// The folder walk that the run's walks and the single-store page's loader share, and helpers
// of the run's folder walks (the walks themselves are methods of the run page).

#include "engine/store/folder_collection.h"
#include "engine/store/store_folder.h"
#include "platform/com/variant.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// The folder class given to an output folder made for a source folder whose default item
// class is `itemClass`: "IPF.Task", "IPF.Note", "IPF.Appointment", "IPF.Contact" or
// "IPF.StickyNote" for the matching "IPM." class, "IPM.Journal" for itself, all compared
// exactly and case-sensitively; any other class gives the missing-argument value, which leaves
// the class to the store.
VARIANT OutputFolderClass(const QString& itemClass);

// A folder's own name as its full path spells it: the text of `path` after `parentPath` and
// the backslash that follows it, so that a name holding backslashes stays whole; for a path
// that does not start so, the text after its last backslash.
QString FolderNameInPath(const QString& path, const QString& parentPath);

// The reason given for a folder that a walk leaves out because its full path leads to another
// folder, or because the store lists it below itself.
QString FolderNotReachedText();

// The folders one walk has entered, each by the place its full path names: the place below
// its parent's that its name leads to. A name that holds backslashes leads down as many
// places as it has pieces, as its path does, so two folders whose full paths are equal (a
// folder named "a\b" beside a folder "a" that holds "b", or two sibling folders of one name)
// come to one place. Only the names are kept, never a whole path, and entering a folder
// costs the length of its name, not of its path.
class CEnteredFolders {
public:
    // The walk's own top folder.
    static constexpr int kTopPlace = 0;

    struct Entry {
        int nPlace = kTopPlace; // where the folders below this one are entered
        bool bFirst = false;    // false: a folder entered before has the same full path
    };

    // Enters the folder named `name` below the folder entered at `nParentPlace`.
    Entry Enter(int nParentPlace, const QString& name);

private:
    struct Step {
        int nParentPlace;
        QString piece;
        bool operator==(const Step&) const = default;
    };
    friend size_t qHash(const Step& step, size_t seed) {
        return qHashMulti(seed, step.nParentPlace, step.piece);
    }
    struct Place {
        int nPlace;
        bool bEntered; // a folder is there, not only a piece of a longer name
    };

    QHash<Step, Place> m_places;
    int m_nPlaces = 1;
};

// One level of a pre-order folder walk: a folder's sub-folder collection, its count and the
// next 1-based index to fetch.
class SubFolderLevel {
public:
    explicit SubFolderLevel(const CStoreFolder& folder);
    bool Done() const { return m_nNext > m_nCount; }
    // The next sub-folder by index (null when the store does not deliver it); wrap with
    // CStoreFolder.
    IDispatch* FetchNext();

private:
    CFolderCollection m_subFolders;
    LONG m_nCount = 0;
    LONG m_nNext = 1;
};

// How a walk meets a sub-folder.
struct MetFolder {
    CStoreFolder& folder; // empty when the store did not deliver it
    // The folder is one whose sub-folders the walk is going through: a store whose tree leads
    // back into itself lists it below itself, and walking below it again would never end.
    bool bBelowItself = false;
};

// Walks the folders below `folder` in pre-order, keeping its levels on the heap rather than
// on the thread's stack, so that a chain of folders of any depth is walked like a flat tree.
// Each level carries what the caller keeps for its folder (`Payload`), `top` for `folder`.
// `visit(MetFolder, Payload& parent)` sees each sub-folder as the store delivers it and
// returns the payload of the sub-folder's own level to walk below it, or nothing to pass it
// by. `goOn()` is asked before every step; false ends the walk at once.
template <class Payload, class Visit, class GoOn>
void WalkFolderTree(const CStoreFolder& folder, Payload top, Visit visit, GoOn goOn) {
    struct Level {
        SubFolderLevel subFolders;
        CStoreFolder folder; // held, so that no other folder can take its object's place
        Payload payload;
    };
    std::vector<Level> levels;
    QSet<IDispatch*> openFolders;
    levels.push_back({SubFolderLevel(folder), folder, std::move(top)});
    if (folder.m_lpDispatch != nullptr)
        openFolders.insert(folder.m_lpDispatch);
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.subFolders.Done() || !goOn()) {
            openFolders.remove(level.folder.m_lpDispatch);
            levels.pop_back();
            continue;
        }
        CStoreFolder subFolder(level.subFolders.FetchNext());
        const bool bBelowItself =
            subFolder.m_lpDispatch != nullptr && openFolders.contains(subFolder.m_lpDispatch);
        std::optional<Payload> below = visit(MetFolder{subFolder, bBelowItself}, level.payload);
        if (below && !bBelowItself) {
            if (subFolder.m_lpDispatch != nullptr)
                openFolders.insert(subFolder.m_lpDispatch);
            SubFolderLevel subFolders(subFolder);
            levels.push_back({std::move(subFolders), std::move(subFolder), std::move(*below)});
        }
    }
}

// Counts a folder that a walk cannot take in, entered at `nPlace` of `entered`, with every
// folder below it: its full path leads to another folder, or the store lists it below itself.
// Notes the reason (FolderNotReachedText) in the thread's failure record. `goOn` as for
// WalkFolderTree.
int CountFoldersNotReached(const CStoreFolder& folder, CEnteredFolders& entered, int nPlace,
                           const std::function<bool()>& goOn);
