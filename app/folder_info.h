#pragma once
// One folder of the single store file: its full path as the store reports it (backslash
// separated from the top folder), its item count and its own name (the text after the last
// backslash of the path). A new record holds two empty texts and the count 0.

#include <QString>
#include <cstdint>

struct FolderInfo {
    QString strPath;
    std::int32_t nItemCount = 0;
    QString strName;
};
