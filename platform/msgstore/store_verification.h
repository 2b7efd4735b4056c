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
