#pragma once
// Helpers of the folder walks of a run (the walks themselves are methods of the run page).

#include "engine/store/folder_collection.h"
#include "platform/com/variant.h"

#include <QString>
#include <unordered_set>

class CStoreFolder;

// The folder class given to an output folder made for a source folder whose default item
// class is `itemClass`: "IPF.Task", "IPF.Note", "IPF.Appointment", "IPF.Contact" or
// "IPF.StickyNote" for the matching "IPM." class, "IPM.Journal" for itself, all compared
// exactly and case-sensitively; any other class gives the missing-argument value, which leaves
// the class to the store.
VARIANT OutputFolderClass(const QString& itemClass);

// The folders one walk has entered, by full path. A walk enters a folder once: a store whose
// folder tree leads back into itself (a folder listed below itself) cannot make it recurse
// without end, and a folder met twice is listed once.
using EnteredFolders = std::unordered_set<QString>;

// Notes `path` as entered; false when the walk has entered it before.
bool EnterFolder(EnteredFolders& entered, const QString& path);

// One level of a pre-order folder walk that keeps its levels on the heap rather than on the
// thread's stack, so that a chain of folders of any depth is walked like a flat tree: a
// folder's sub-folder collection, its count and the next 1-based index to fetch.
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
