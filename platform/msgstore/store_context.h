#pragma once
// What the objects of one open store share: the database, until the session that opened it
// ends. Objects that outlive the end of their session fail cleanly instead of reaching a
// closed file.

#include "platform/msgstore/store_database.h"

#include <memory>

class StoreContext {
public:
    explicit StoreContext(std::unique_ptr<StoreDatabase> database)
        : m_database(std::move(database)) {}

    StoreDatabase& database() const {
        if (!m_database)
            throw StoreError(QStringLiteral("The store has been closed."));
        return *m_database;
    }
    void close() { m_database.reset(); }

private:
    std::unique_ptr<StoreDatabase> m_database;
};

using StoreContextPtr = std::shared_ptr<StoreContext>;
