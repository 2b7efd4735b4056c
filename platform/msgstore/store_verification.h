#pragma once
// Proves that a file is a whole store of ours before the service hands it out: exactly the
// schema the service writes, SQLite's quick check, every index agreeing with its table, and one
// folder tree under the top folder that the store names. Each check is a single query, and the
// quick check, which reads the whole file once, is the main cost.

class SqliteConnection;

// True when the store on `connection` passes every check. Raises StoreError when a check
// cannot be made at all (a query fails on a damaged page, the file is busy elsewhere).
bool IsSoundStore(SqliteConnection& connection);
