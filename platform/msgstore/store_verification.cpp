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

// The quick check leaves out whether an index holds exactly its table's rows. A folder's item
// list comes from an index, so an index that disagrees could show an item twice, or in a
// folder it is not in. A count and a sum over each index, read from the index alone and from
// the table alone, must agree.
struct IndexedKey {
    const char* table;
    const char* index;
    const char* column;
};
constexpr IndexedKey kIndexedKeys[] = {
    {"items", "items_by_folder", "folder_id"},
    {"attachments", "attachments_by_item", "item_id"},
};

std::pair<qint64, qint64> fingerprint(SqliteConnection& connection, const IndexedKey& key,
                                      const char* source) {
    // Each term stays below 2^31, so the sum of up to 2^32 rows cannot overflow.
    const QByteArray sql = QByteArray("SELECT count(*), coalesce(sum(((") + key.column +
                           " % 2147483647) * 1000003 + id % 2147483647) % 2147483647), 0) FROM " +
                           key.table + ' ' + source;
    SqliteStatement query(connection, sql.constData());
    if (!query.step())
        return {-1, -1};
    return {query.integer(0), query.integer(1)};
}

bool indexesAgreeWithTables(SqliteConnection& connection) {
    for (const IndexedKey& key : kIndexedKeys) {
        const QByteArray byIndex = QByteArrayLiteral("INDEXED BY ") + key.index;
        if (fingerprint(connection, key, byIndex.constData()) !=
            fingerprint(connection, key, "NOT INDEXED"))
            return false;
    }
    // The folders are few: their one index is checked in full.
    return answersOk(connection, "PRAGMA integrity_check(folders)");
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

} // namespace

bool IsSoundStore(SqliteConnection& connection) {
    return schemaOf(connection) == serviceSchema() &&
           answersOk(connection, "PRAGMA quick_check(1)") && indexesAgreeWithTables(connection) &&
           foldersFormOneTree(connection);
}
