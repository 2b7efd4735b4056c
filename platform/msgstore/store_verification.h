#pragma once
// Proves that a file is a whole store of ours before the service hands it out: exactly the
// schema the service writes, SQLite's full integrity check (every page, and every index
// against its table), and one folder tree under the top folder that the store names. Each
// check is a single query, and the integrity check, which reads the whole file, is the main
// cost.

class SqliteConnection;

// True when the store on `connection` passes every check. Raises StoreError when a check
// cannot be made at all (a query fails on a damaged page, the file is busy elsewhere).
bool IsSoundStore(SqliteConnection& connection);

// The deepest a folder may lie below the top folder. Real stores stay within a few hundred
// levels; far deeper trees cannot be shown (a tree view lays out its rows recursively) and
// their full paths alone would fill the memory.
inline constexpr int kDeepestFolderLevel = 10000;

// True when some folder of a sound store (see IsSoundStore) lies more than
// kDeepestFolderLevel levels below the top folder.
bool FoldersNestedTooDeep(SqliteConnection& connection);
