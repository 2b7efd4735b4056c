#pragma once
// One folder of the single store file: its full path as the store reports it (backslash
// separated from the top folder), its item count, its own name and the record of its parent.
// A new record holds two empty texts, the count 0 and no parent.

#include <QString>
#include <cstdint>

struct FolderInfo {
    QString strPath;
    std::int32_t nItemCount = 0;
    // The folder's own name: its path after the parent's path and the backslash that follows
    // (for the top folder, after the leading pair of backslashes). A name may itself hold
    // backslashes, or be empty.
    QString strName;
    // The index of the parent folder's record; -1 for the top folder.
    int nParent = -1;
};
