#pragma once
// Changes a store file behind the store service's back, as another program or an older
// version of this one might have, to make files the service itself would not write.

#include <QFile>
#include <QString>
#include <gtest/gtest.h>
#include <sqlite3.h>

inline void RunSqlOnStoreFile(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}
