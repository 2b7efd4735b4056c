#pragma once
// Shared ground for the store-service tests: a COM apartment on the test thread, a
// temporary folder for store files, and sessions made the way the program makes them.

#include "engine/store/store_objects.h"
#include "platform/com/apartment.h"
#include "tests/common/qstring_printer.h"
#include "tests/common/store_file_sql.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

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

// The items of a folder and of every folder below it.
inline LONG ItemsBelow(const CStoreFolder& folder) {
    LONG items = itemCount(folder);
    CFolderCollection children(folder.GetSubFolderCollection());
    for (LONG i = 1; i <= children.GetCount(); ++i)
        items += ItemsBelow(CStoreFolder(children.FindFolder(VARIANT::fromI4(i))));
    return items;
}

// Runs `check` in a child process and hands back what it returns ("" when all is well). When
// the tests run as root the child first becomes an ordinary user, for whom file permissions
// hold; the folders on the way are opened for it.
inline QString InChildWithoutRoot(const QString& folder, const std::function<QString()>& check) {
    if (::geteuid() == 0)
        for (QString path = folder; path != QDir::tempPath() && path.size() > 1;
             path = QFileInfo(path).path())
            QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOther);
    int channel[2];
    if (::pipe(channel) != 0)
        return QStringLiteral("no pipe");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        QString answer = QStringLiteral("cannot give up root");
        if (::geteuid() != 0 || (::setgid(65534) == 0 && ::setuid(65534) == 0))
            answer = check();
        const QByteArray bytes = answer.toUtf8();
        [[maybe_unused]] const ssize_t written =
            ::write(channel[1], bytes.constData(), bytes.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    QByteArray answer;
    char buffer[256];
    for (ssize_t got = 0; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, got);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status))
        return QStringLiteral("the child crashed");
    return QString::fromUtf8(answer);
}
