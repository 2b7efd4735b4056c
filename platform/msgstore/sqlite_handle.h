#pragma once
// A thin RAII layer over the SQLite C API: a connection, a prepared statement with bound
// parameters, and a write transaction that rolls back unless committed. Every failure is
// raised as StoreError carrying SQLite's own message, except that a file busy in another
// program and a file that cannot be written say so in the store's own words.
//
// Store files come from elsewhere, so every connection is opened with SQLite's protections
// for untrusted files: defensive mode, no trusted schema, no extensions, no triggers or views,
// and an instruction budget that stops any statement before it can run without end.

#include "platform/msgstore/store_error.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <map>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

class SqliteConnection {
public:
    // Opens with the given SQLITE_OPEN_* flags; raises StoreError when SQLite refuses. With
    // SQLITE_OPEN_URI, `path` is a "file:" URI (see fileUri).
    SqliteConnection(const QString& path, int openFlags);
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;
    ~SqliteConnection();

    // A "file:" URI for `path` with the given query ("mode=ro&immutable=1").
    static QString fileUri(const QString& path, const char* query);

    sqlite3* handle() const { return m_db; }
    // Runs statements without parameters (schema, pragmas).
    void execute(const char* sql);
    // Runs one statement without parameters as execute does, prepared once for the connection:
    // for those run with every change.
    void executePrepared(const char* sql);
    [[noreturn]] void raise(const QString& what) const;

    // The instructions any one statement may run; the budget grows with the file, so no
    // legitimate statement on a large store comes near it.
    void limitStatements(qint64 instructions);
    // Called before a statement starts: it gets the whole budget.
    void startStatement() { m_stepsLeft = m_stepsPerStatement; }

private:
    void applyProtections();
    static int onProgress(void* connection);

    sqlite3* m_db = nullptr;
    std::map<const char*, sqlite3_stmt*> m_prepared;
    qint64 m_stepsPerStatement = 0;
    qint64 m_stepsLeft = 0;
};

// One value as SQLite holds it, its type and bytes included, kept apart from the statement
// that read it: a text that is not valid UTF-8 stays those bytes, a BLOB stays a BLOB.
class SqliteValue {
public:
    explicit SqliteValue(const sqlite3_value* value);
    SqliteValue(const SqliteValue& other);
    SqliteValue& operator=(const SqliteValue& other);
    SqliteValue(SqliteValue&& other) noexcept;
    SqliteValue& operator=(SqliteValue&& other) noexcept;
    ~SqliteValue();
    const sqlite3_value* get() const { return m_value; }

private:
    sqlite3_value* m_value = nullptr;
};

class SqliteStatement {
public:
    SqliteStatement(SqliteConnection& connection, const char* sql);
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    ~SqliteStatement();

    // Parameters are 1-based, as in SQL.
    SqliteStatement& bind(int index, const QString& value);
    SqliteStatement& bind(int index, const std::optional<QString>& value);
    SqliteStatement& bind(int index, const QByteArray& value);
    SqliteStatement& bind(int index, qint64 value);
    SqliteStatement& bind(int index, int value) { return bind(index, qint64{value}); }
    SqliteStatement& bind(int index, bool value) { return bind(index, qint64{value ? 1 : 0}); }
    SqliteStatement& bind(int index, double value);
    SqliteStatement& bind(int index, const SqliteValue& value);

    // Steps once: true while a row is ready. The statement resets itself when done.
    bool step();
    // Steps to the end of a statement that returns no rows.
    void run();
    void reset();

    QString text(int column) const;
    std::optional<QString> optionalText(int column) const;
    QByteArray blob(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    bool isNull(int column) const;
    // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL.
    int type(int column) const;
    // The value's bytes as a text, without conversion.
    QByteArrayView textBytes(int column) const;
    SqliteValue value(int column) const;

private:
    SqliteConnection& m_connection;
    sqlite3_stmt* m_statement = nullptr;
    std::vector<QByteArray> m_boundTexts; // by parameter, until reset
};

// BEGIN IMMEDIATE on construction (so two writers queue on the busy timeout instead of
// failing halfway), COMMIT on commit(), ROLLBACK on rollback() or when destroyed uncommitted.
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteConnection& connection);
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;
    ~SqliteTransaction();
    void commit();
    void rollback();

private:
    SqliteConnection& m_connection;
    bool m_open = true;
};
