// Values that another program wrote and this one never would (texts that are not UTF-8, BLOBs
// in text columns, a date as text, numbers in odd types): the store opens, a change writes only
// the column it changes, and every kind of copy carries each value with its type and bytes.

#include "store_test_support.h"
#include "tools/sample_store/sample_store.h"

#include "platform/com/ole_date_time.h"

#include <map>

namespace {

// One value per item, planted over what the sample writer wrote; the items are the store's
// first ones, in this order.
const struct {
    const char* column;
    const char* value;
} kOddValues[] = {
    {"body", "CAST(X'436166E9' AS TEXT)"}, // Latin-1 "Café"
    {"body", "X'00FF10'"},
    {"sent_time", "'2024-01-01 10:00'"},
    {"subject", "CAST(X'61C3' AS TEXT)"}, // UTF-8 cut short
    {"transport_headers", "X'0D0A'"},
    {"unread", "5"},
    {"sent", "'yes'"},
    {"flag_state", "2.5"},
    {"expiry_time", "X'AB'"},
    {"sender_name", "CAST(X'4D61FF' AS TEXT)"},
    {"receiver_names", "CAST(X'EFBBBF41' AS TEXT)"}, // a byte order mark first
    {"flag_state", "4294967302"},                    // beyond 32 bits
};
constexpr int kOddItems = static_cast<int>(std::size(kOddValues));
// The first item also gets an attachment whose name is the Latin-1 byte E9 and whose bytes
// are stored as a text.
constexpr const char* kOddAttachment =
    "UPDATE attachments SET name = CAST(X'E9' AS TEXT), data = 'abc' WHERE item_id = 1";

constexpr const char* kItemColumns[] = {
    "message_class", "subject",       "sender_email",     "sender_name", "receiver_names",
    "sent_time",     "received_time", "expiry_time",      "flag_state",  "unread",
    "sent",          "body",          "transport_headers"};

// Every stored value as its type and bytes ("text:436166E9"), column by column.
using Row = std::map<QString, QString>;

std::vector<Row> StoredRows(const QString& file, const QString& sql, const QStringList& columns) {
    sqlite3* db = nullptr;
    std::vector<Row> rows;
    EXPECT_EQ(
        sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr),
        SQLITE_OK);
    sqlite3_stmt* query = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &query, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    while (sqlite3_step(query) == SQLITE_ROW) {
        Row row;
        for (int column = 0; column < columns.size(); ++column)
            row[columns[column]] = QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(query, column)));
        rows.push_back(row);
    }
    sqlite3_finalize(query);
    sqlite3_close(db);
    return rows;
}

QString TypeAndBytes(const QStringList& columns, const char* table) {
    QStringList parts;
    for (const QString& column : columns)
        parts << QStringLiteral("typeof(%1) || ':' || hex(%1)").arg(column);
    return QStringLiteral("SELECT %1 FROM %2 ORDER BY id").arg(parts.join(u", "), table);
}

std::vector<Row> ItemRows(const QString& file) {
    QStringList columns;
    for (const char* column : kItemColumns)
        columns << QString::fromUtf8(column);
    return StoredRows(file, TypeAndBytes(columns, "items"), columns);
}

std::vector<Row> AttachmentRows(const QString& file) {
    const QStringList columns{QStringLiteral("name"), QStringLiteral("data")};
    return StoredRows(file, TypeAndBytes(columns, "attachments"), columns);
}

// A date as SQLite shows a REAL in the rows above.
QString StoredForm(double value) {
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, "SELECT typeof(?1) || ':' || hex(?1)", -1, &query, nullptr);
    sqlite3_bind_double(query, 1, value);
    sqlite3_step(query);
    const QString form =
        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)));
    sqlite3_finalize(query);
    sqlite3_close(db);
    return form;
}

class StoredValuesTest : public StoreServiceTest {
protected:
    void SetUp() override {
        StoreServiceTest::SetUp();
        SampleStore fixture;
        fixture.displayName = QStringLiteral("Mail");
        SampleFolder inbox;
        inbox.name = QStringLiteral("Inbox");
        for (int i = 0; i < kOddItems; ++i) {
            SampleItem item = SampleItem::mail(QStringLiteral("item %1").arg(i));
            item.transportHeaders = QStringLiteral("Received: by mx\r\n");
            inbox.items.push_back(item);
        }
        inbox.items[0].attachments = {{QStringLiteral("a.txt"), QByteArray("alpha")}};
        fixture.top.subFolders = {inbox};
        QString error;
        ASSERT_TRUE(WriteStore(source(), fixture, &error)) << error.toStdString();
        for (int i = 0; i < kOddItems; ++i)
            RunSqlOnStoreFile(source(), QStringLiteral("UPDATE items SET %1 = %2 WHERE id = %3")
                                            .arg(QString::fromUtf8(kOddValues[i].column),
                                                 QString::fromUtf8(kOddValues[i].value))
                                            .arg(i + 1)
                                            .toUtf8()
                                            .constData());
        RunSqlOnStoreFile(source(), kOddAttachment);
        m_items = ItemRows(source());
        m_attachments = AttachmentRows(source());
        ASSERT_EQ(m_items.size(), std::size_t{kOddItems});
        ASSERT_EQ(m_items[0][QStringLiteral("body")], QStringLiteral("text:436166E9"));
        ASSERT_EQ(m_attachments.at(0)[QStringLiteral("name")], QStringLiteral("text:E9"));
    }

    QString source() const { return path(QStringLiteral("odd.pst")); }

    // The store opened as a run opens it, and its Inbox.
    CStoreFolder openInbox(CStoreSession& session, const QString& file) {
        CMessageStore store(openStore(session, file));
        EXPECT_TRUE(store.m_lpDispatch) << "the store was refused";
        return subFolder(CStoreFolder(store.GetTopFolder()), QStringLiteral("Inbox"));
    }

    std::vector<Row> m_items;
    std::vector<Row> m_attachments;
};

// Put flag and Mark as expired, as the in-place run makes them: the action's column takes the
// new value, every other column keeps its type and bytes.
TEST_F(StoredValuesTest, AnActionWritesOnlyTheColumnItChanges) {
    const DATE expiry = COleDateTime(2030, 1, 2, 0, 0, 0);
    const struct {
        const char* name;
        QString column;
        QString written;
        std::function<void(const CStoreItem&)> act;
    } actions[] = {
        {"put flag", QStringLiteral("flag_state"), QStringLiteral("integer:36"),
         [](const CStoreItem& item) { item.SetFlagState(6); }},
        {"mark as expired", QStringLiteral("expiry_time"), StoredForm(expiry),
         [&](const CStoreItem& item) { item.SetExpiryDate(expiry); }},
    };
    for (const auto& action : actions) {
        SCOPED_TRACE(action.name);
        {
            auto session = newSession();
            CItemCollection items(openInbox(*session, source()).GetItemCollection());
            ASSERT_EQ(items.GetCount(), kOddItems);
            for (LONG i = 1; i <= kOddItems; ++i) {
                const CStoreItem item = itemAt(items, static_cast<std::uint32_t>(i));
                action.act(item);
                item.Commit();
            }
            session->EndSession();
        }
        auto expected = m_items;
        for (Row& row : expected)
            row[action.column] = action.written;
        EXPECT_EQ(ItemRows(source()), expected);
        EXPECT_EQ(AttachmentRows(source()), m_attachments);
        m_items = expected;
    }
}

// A new-store run's copy (a new item takes the source's values, the two states are set again,
// then it is committed), a copy into a folder, and a move into another store's folder each
// leave items that hold exactly the source's values and attachments.
TEST_F(StoredValuesTest, EveryCopyCarriesTheValuesAsStored) {
    const struct {
        const char* name;
        std::function<void(const CStoreItem&, const CStoreFolder&)> copy;
    } copies[] = {
        {"new item",
         [](const CStoreItem& item, const CStoreFolder& target) {
             CItemCollection targetItems(target.GetItemCollection());
             CStoreItem copy(targetItems.CreateItem(VARIANT::fromBstr(QStringLiteral("IPM.Note"))));
             item.CopyInto(VARIANT::fromDispatch(copy.m_lpDispatch));
             copy.SetCopiedFlagA(item.GetCopiedFlagA());
             copy.SetCopiedFlagB(item.GetCopiedFlagB());
             copy.Commit();
         }},
        {"into a folder",
         [](const CStoreItem& item, const CStoreFolder& target) {
             item.CopyInto(VARIANT::fromDispatch(target.m_lpDispatch));
         }},
        {"moved to another store",
         [](const CStoreItem& item, const CStoreFolder& target) {
             CStoreItem(item.MoveInto(target.m_lpDispatch)).ReleaseDispatch();
         }},
    };
    int run = 0;
    for (const auto& copy : copies) {
        SCOPED_TRACE(copy.name);
        const QString output = path(QStringLiteral("out%1.pst").arg(++run));
        {
            auto session = newSession();
            CItemCollection items(openInbox(*session, source()).GetItemCollection());
            auto outputSession = newSession();
            CStoreFolder target(CMessageStore(openStore(*outputSession, output)).GetTopFolder());
            ASSERT_TRUE(target.m_lpDispatch);
            for (LONG i = 1; i <= kOddItems; ++i)
                copy.copy(itemAt(items, static_cast<std::uint32_t>(i)), target);
            outputSession->EndSession();
            session->EndSession();
        }
        EXPECT_EQ(ItemRows(output), m_items);
        EXPECT_EQ(AttachmentRows(output), m_attachments);
    }
}

} // namespace
