#pragma once
// Shared ground for the store-service tests: a COM apartment on the test thread, a
// temporary folder for store files, and sessions made the way the program makes them.

#include "engine/store/store_objects.h"
#include "platform/com/apartment.h"
#include "tests/common/qstring_printer.h"
#include "tests/common/store_file_sql.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class StoreServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        CoInitialize(nullptr);
        ASSERT_TRUE(m_dir.isValid());
    }
    void TearDown() override { CoUninitialize(); }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    std::unique_ptr<CStoreSession> newSession() {
        std::unique_ptr<CStoreSession> session;
        EXPECT_TRUE(CreateStoreSession(session));
        return session;
    }

    // Opens (or creates) a store file the way a run opens its source file.
    static IDispatch* openStore(CStoreSession& session, const QString& file) {
        return session.OpenPstStore(file, VARIANT::missing(), VARIANT::missing(),
                                    VARIANT::missing(), VARIANT::missing());
    }

    QTemporaryDir m_dir;
};

// Small steps the effect tests repeat.
inline CStoreFolder subFolder(const CStoreFolder& parent, const QString& name) {
    CFolderCollection children(parent.GetSubFolderCollection());
    return CStoreFolder(children.FindFolder(VARIANT::fromBstr(name)));
}

inline CStoreItem itemAt(const CItemCollection& items, std::uint32_t index) {
    return CStoreItem(items.GetItemAt(VARIANT::fromUI4(index)));
}

inline LONG itemCount(const CStoreFolder& folder) {
    return CItemCollection(folder.GetItemCollection()).GetCount();
}

inline QStringList subjectsIn(const CStoreFolder& folder) {
    CItemCollection items(folder.GetItemCollection());
    QStringList subjects;
    for (LONG i = 1; i <= items.GetCount(); ++i)
        subjects.append(itemAt(items, static_cast<std::uint32_t>(i)).GetSubject());
    return subjects;
}
