/*
 * Wraps a SQLite connection, its statements, copied values and transactions, turning each failure
 * into StoreError. Each connection is restricted on open and watched by a progress handler that
 * counts down an instruction budget, which startStatement sets up before a statement runs, so a
 * runaway query is interrupted rather than left running. Statements run by their SQL text are
 * prepared once, cached on the connection and finalized with it. Busy, read-only and
 * unfinished-journal failures are reported in the store's own words.
 */
#include "platform/msgstore/sqlite_handle.h"

#include <QUrl>
#include <algorithm>
#include <sqlite3.h>
#include <utility>

namespace {

// The progress handler runs every this many virtual-machine instructions.
constexpr int kProgressStep = 100'000;
// Enough for any statement of ours on a small store many times over (a folder of a million
// items lists in a few million), and still only a second or two of work.
constexpr qint64 kMinimumInstructions = 100'000'000;

// Busy and read-only answers have the store's own words; others keep SQLite's message.
std::optional<QLatin1StringView> storeWordsFor(int resultCode) {
    // A rollback journal left by a writer that died, which a reader cannot play back.
    if (resultCode == SQLITE_READONLY_ROLLBACK)
        return kStoreUnfinishedChange;
    // Extended codes keep the primary code in their low byte, so every busy or read-only variant
    // maps here. The rollback case is tested first because it would otherwise read as plain
    // read-only.
    switch (resultCode & 0xff) {
    case SQLITE_BUSY:
        return kStoreInUse;
    case SQLITE_READONLY:
        return kStoreReadOnly;
    default:
        return std::nullopt;
    }
}

} // namespace

SqliteConnection::SqliteConnection(const QString& path, int openFlags) {
    const QByteArray name = path.toUtf8();
    const int rc = sqlite3_open_v2(name.constData(), &m_db, openFlags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open can still leave a handle that holds the message. With no handle, the
        // generic text for the code is used.
        const QString message = m_db != nullptr ? QString::fromUtf8(sqlite3_errmsg(m_db))
                                                : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw StoreError(message);
    }
    // Extended codes are needed for storeWordsFor to tell SQLITE_READONLY_ROLLBACK apart.
    sqlite3_extended_result_codes(m_db, 1);
    applyProtections();
}

QString SqliteConnection::fileUri(const QString& path, const char* query) {
    // Everything but '/' is percent-encoded, so a '?', '#', '%' or space stays part of the path:
    // "/a b/x.db" with "mode=ro" gives "file:/a%20b/x.db?mode=ro".
    return QStringLiteral("file:") + QString::fromLatin1(QUrl::toPercentEncoding(path, "/")) +
           QLatin1Char('?') + QLatin1StringView(query);
}

void SqliteConnection::applyProtections() {
    for (const int option : {SQLITE_DBCONFIG_DEFENSIVE, SQLITE_DBCONFIG_TRUSTED_SCHEMA,
                             SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, SQLITE_DBCONFIG_ENABLE_TRIGGER,
                             SQLITE_DBCONFIG_ENABLE_VIEW}) {
        // Defensive mode is turned on, while trusted schema, extension loading, triggers and views
        // are turned off, so a store file cannot run triggers, views or extensions of its own.
        const int value = option == SQLITE_DBCONFIG_DEFENSIVE ? 1 : 0;
        sqlite3_db_config(m_db, option, value, nullptr);
    }
    // Zero gives the minimum budget.
    limitStatements(0);
    sqlite3_progress_handler(m_db, kProgressStep, &SqliteConnection::onProgress, this);
}

void SqliteConnection::limitStatements(qint64 instructions) {
    // The budget is kept in handler calls: 0 gives 100,000,000 / 100,000 = 1000 calls, and
    // 500,000,000 gives 5000.
    m_stepsPerStatement = std::max(instructions, kMinimumInstructions) / kProgressStep;
    m_stepsLeft = m_stepsPerStatement;
}

int SqliteConnection::onProgress(void* connection) {
    auto* self = static_cast<SqliteConnection*>(connection);
    // A nonzero return makes SQLite interrupt the statement. With 1000 calls allowed, the 1001st
    // call stops it, after about 100.1 million instructions.
    return --self->m_stepsLeft < 0 ? 1 : 0;
}

SqliteConnection::~SqliteConnection() {
    // Cached statements are finalized first so that close_v2 can release the connection at once.
    for (const auto& [sql, statement] : m_prepared)
        sqlite3_finalize(statement);
    sqlite3_close_v2(m_db);
}

void SqliteConnection::execute(const char* sql) {
    char* error = nullptr;
    startStatement();
    // sqlite3_exec may run several statements, and all of them share the one budget started above.
    if (const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &error); rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(error != nullptr ? error : "unknown error");
        sqlite3_free(error);
        if (const auto words = storeWordsFor(rc))
            throw StoreError(*words);
        throw StoreError(message);
    }
}

void SqliteConnection::executePrepared(const char* sql) {
    // The reference points into the cache, so a statement prepared here is stored there directly.
    sqlite3_stmt*& statement = m_prepared[sql];
    if (statement == nullptr &&
        sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        // The empty cache entry is removed, and execute then reports the error with the same
        // mapping.
        m_prepared.erase(sql);
        execute(sql); // raises as it would
        return;
    }
    startStatement();
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE || rc == SQLITE_ROW) {
        // The statement is reset at once, leaving the cached copy ready for its next use with no
        // read left open.
        sqlite3_reset(statement);
        return;
    }
    // The message is read before the reset, which may set the connection's error again.
    const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
    sqlite3_reset(statement);
    if (const auto words = storeWordsFor(rc))
        throw StoreError(*words);
    throw StoreError(message);
}

void SqliteConnection::raise(const QString& what) const {
    if (const auto words = storeWordsFor(sqlite3_extended_errcode(m_db)))
        throw StoreError(*words);
    throw StoreError(what + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(m_db)));
}

SqliteStatement::SqliteStatement(SqliteConnection& connection, const char* sql)
    : m_connection(connection) {
    if (sqlite3_prepare_v2(connection.handle(), sql, -1, &m_statement, nullptr) != SQLITE_OK)
        connection.raise(QStringLiteral("Cannot prepare a store query"));
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(m_statement);
}

SqliteStatement& SqliteStatement::bind(int index, const QString& value) {
    // A null QString is stored as an empty text: the columns bound this way are never NULL.
    // The bytes stay with the statement until it is reset, so SQLite need not copy them.
    QByteArray bytes = value.toUtf8();
    // The text is bound before the vector's old bytes for this index are replaced, so SQLite never
    // points at freed bytes. Indexes start at 1: binding index 3 grows the vector to 3 and stores
    // at [2].
    if (sqlite3_bind_text(m_statement, index, bytes.constData(), static_cast<int>(bytes.size()),
                          SQLITE_STATIC) != SQLITE_OK)
        m_connection.raise(QStringLiteral("Cannot bind a text"));
    if (m_boundTexts.size() < static_cast<std::size_t>(index))
        m_boundTexts.resize(static_cast<std::size_t>(index));
    m_boundTexts[static_cast<std::size_t>(index) - 1] = std::move(bytes);
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, const std::optional<QString>& value) {
    if (value)
        return bind(index, *value);
    // nullopt binds SQL NULL, unlike an empty text.
    if (sqlite3_bind_null(m_statement, index) != SQLITE_OK)
        m_connection.raise(QStringLiteral("Cannot bind a null"));
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, const QByteArray& value) {
    // SQLITE_TRANSIENT makes SQLite take its own copy, so the caller's array need not outlive the
    // bind.
    if (sqlite3_bind_blob64(m_statement, index, value.constData(),
                            static_cast<sqlite3_uint64>(value.size()),
                            SQLITE_TRANSIENT) != SQLITE_OK)
        m_connection.raise(QStringLiteral("Cannot bind bytes"));
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, qint64 value) {
    if (sqlite3_bind_int64(m_statement, index, value) != SQLITE_OK)
        m_connection.raise(QStringLiteral("Cannot bind a number"));
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, double value) {
    if (sqlite3_bind_double(m_statement, index, value) != SQLITE_OK)
        m_connection.raise(QStringLiteral("Cannot bind a number"));
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, const SqliteValue& value) {
    if (sqlite3_bind_value(m_statement, index, value.get()) != SQLITE_OK)
        m_connection.raise(QStringLiteral("Cannot bind a value"));
    return *this;
}

bool SqliteStatement::step() {
    // The budget starts only on the first step, so a scan of many rows shares one budget instead
    // of renewing it on each row.
    if (sqlite3_stmt_busy(m_statement) == 0)
        m_connection.startStatement();
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    // Reset on done and on error alike, so the next step starts a fresh run; after a row the
    // statement stays mid-run.
    sqlite3_reset(m_statement);
    if (rc != SQLITE_DONE)
        m_connection.raise(QStringLiteral("A store query failed"));
    return false;
}

void SqliteStatement::run() {
    // Steps to the end and discards any rows.
    while (step()) {
    }
}

void SqliteStatement::reset() {
    sqlite3_reset(m_statement);
    // Bindings are cleared before the kept texts are dropped, so nothing still refers to them.
    sqlite3_clear_bindings(m_statement);
    m_boundTexts.clear();
}

QString SqliteStatement::text(int column) const {
    // The text is fetched before its byte count, the order that gives the UTF-8 length. A NULL
    // column gives a null QString.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    const int size = sqlite3_column_bytes(m_statement, column);
    return data == nullptr ? QString() : QString::fromUtf8(data, size);
}

std::optional<QString> SqliteStatement::optionalText(int column) const {
    if (isNull(column))
        return std::nullopt;
    return text(column);
}

QByteArray SqliteStatement::blob(int column) const {
    const auto* data = static_cast<const char*>(sqlite3_column_blob(m_statement, column));
    const int size = sqlite3_column_bytes(m_statement, column);
    // A zero-length blob also comes back as a null pointer, which gives an empty array.
    return data == nullptr ? QByteArray() : QByteArray(data, size);
}

qint64 SqliteStatement::integer(int column) const {
    return sqlite3_column_int64(m_statement, column);
}

double SqliteStatement::real(int column) const {
    return sqlite3_column_double(m_statement, column);
}

bool SqliteStatement::isNull(int column) const {
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

int SqliteStatement::type(int column) const {
    return sqlite3_column_type(m_statement, column);
}

QByteArrayView SqliteStatement::textBytes(int column) const {
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    // The view stays valid only until the statement steps again or is reset.
    return QByteArrayView(data, sqlite3_column_bytes(m_statement, column));
}

SqliteValue SqliteStatement::value(int column) const {
    return SqliteValue(sqlite3_column_value(m_statement, column));
}

namespace {

sqlite3_value* duplicate(const sqlite3_value* value) {
    sqlite3_value* copy = sqlite3_value_dup(value);
    if (copy == nullptr)
        throw StoreError(QString::fromUtf8(sqlite3_errstr(SQLITE_NOMEM)));
    return copy;
}

} // namespace

SqliteValue::SqliteValue(const sqlite3_value* value) : m_value(duplicate(value)) {}

SqliteValue::SqliteValue(const SqliteValue& other) : m_value(duplicate(other.m_value)) {}

SqliteValue& SqliteValue::operator=(const SqliteValue& other) {
    if (this != &other)
        *this = SqliteValue(other);
    return *this;
}

SqliteValue::SqliteValue(SqliteValue&& other) noexcept
    : m_value(std::exchange(other.m_value, nullptr)) {}

SqliteValue& SqliteValue::operator=(SqliteValue&& other) noexcept {
    // Swapping hands the old value to the source, whose destructor frees it.
    std::swap(m_value, other.m_value);
    return *this;
}

SqliteValue::~SqliteValue() {
    // A moved-from value holds null, which sqlite3_value_free ignores.
    sqlite3_value_free(m_value);
}

SqliteTransaction::SqliteTransaction(SqliteConnection& connection) : m_connection(connection) {
    // IMMEDIATE takes the write lock at the start, so a busy store fails here rather than at the
    // first write.
    m_connection.executePrepared("BEGIN IMMEDIATE");
}

SqliteTransaction::~SqliteTransaction() {
    // An uncommitted transaction is rolled back when it goes out of scope, including during
    // unwinding.
    rollback();
}

void SqliteTransaction::rollback() {
    if (m_open)
        sqlite3_exec(m_connection.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    m_open = false;
}

void SqliteTransaction::commit() {
    // If COMMIT raises, the transaction stays open and the destructor rolls it back.
    m_connection.executePrepared("COMMIT");
    m_open = false;
}
