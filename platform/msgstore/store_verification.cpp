#include "platform/msgstore/store_verification.h"

#include "platform/msgstore/sqlite_handle.h"
#include "platform/msgstore/store_schema.h"

#include <QStringList>
#include <sqlite3.h>
#include <vector>

namespace {

using SchemaRows = std::vector<QStringList>;

// Every object the file declares, with the text that made it: tables, their columns and
// constraints, indexes, and anything else (views, triggers) that has no place in a store.
SchemaRows schemaOf(SqliteConnection& connection) {
    SqliteStatement objects(connection,
                            "SELECT type, name, tbl_name, quote(sql) FROM sqlite_schema "
                            "ORDER BY type, name");
    SchemaRows rows;
    while (objects.step())
        rows.push_back({objects.text(0), objects.text(1), objects.text(2), objects.text(3)});
    return rows;
}

// The schema as the service writes it, read back from a database made for the purpose.
const SchemaRows& serviceSchema() {
    static const SchemaRows rows = [] {
        SqliteConnection blank(QStringLiteral(":memory:"),
                               SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
        blank.execute(kStoreSchema);
        return schemaOf(blank);
    }();
    return rows;
}

bool answersOk(SqliteConnection& connection, const char* sql) {
    SqliteStatement check(connection, sql);
    return check.step() && check.text(0) == QLatin1StringView("ok");
}

// One top folder, the one the store names, without a parent; every other folder reached from
// it through parents. A folder in a cycle is never reached, and UNION keeps the walk finite
// whatever the file holds.
constexpr const char* kFolderTreeQuery = R"sql(
WITH RECURSIVE reached(id) AS (
    SELECT root_folder_id FROM store WHERE id = 1
    UNION
    SELECT folders.id FROM folders JOIN reached ON folders.parent_id = reached.id
)
SELECT (SELECT count(*) FROM reached) = (SELECT count(*) FROM folders)
   AND (SELECT count(*) FROM folders WHERE parent_id IS NULL) = 1
   AND (SELECT parent_id IS NULL FROM folders
        WHERE id = (SELECT root_folder_id FROM store WHERE id = 1))
)sql";

bool foldersFormOneTree(SqliteConnection& connection) {
    SqliteStatement tree(connection, kFolderTreeQuery);
    return tree.step() && tree.integer(0) == 1 && !tree.isNull(0);
}

// Each folder of a tree is reached once, so the walk ends by itself; it stops one level past
// the deepest allowed all the same.
constexpr const char* kFolderDepthQuery = R"sql(
WITH RECURSIVE reached(id, depth) AS (
    SELECT root_folder_id, 0 FROM store WHERE id = 1
    UNION ALL
    SELECT folders.id, reached.depth + 1 FROM folders JOIN reached
        ON folders.parent_id = reached.id WHERE reached.depth <= ?
)
SELECT max(depth) FROM reached
)sql";

} // namespace

bool FoldersNestedTooDeep(SqliteConnection& connection) {
    SqliteStatement depth(connection, kFolderDepthQuery);
    depth.bind(1, kDeepestFolderLevel);
    return depth.step() && depth.integer(0) > kDeepestFolderLevel;
}

bool IsSoundStore(SqliteConnection& connection) {
    // The full check, not the quick one: a folder's item list comes from an index, and only
    // the full check proves that every index holds exactly its table's rows. An index that
    // disagrees could list one item several times, or in a folder it is not in.
    return schemaOf(connection) == serviceSchema() &&
           answersOk(connection, "PRAGMA integrity_check(1)") && foldersFormOneTree(connection);
}
