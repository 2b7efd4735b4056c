// Files that are not stores we can open are refused cleanly: a failure from the call, the
// file byte for byte as it was, and nothing new beside it.

#include "store_test_support.h"
#include "tools/sample_store/sample_store.h"

#include "platform/msgstore/store_database.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class BadInputTest : public StoreServiceTest {
protected:
    // Each case lives in a folder of its own, so "nothing new beside it" can be checked.
    QString caseFile(const QString& name) {
        QDir(m_dir.path()).mkdir(name);
        return m_dir.filePath(name + QStringLiteral("/store.pst"));
    }
    QString sampleStore(const QString& name, int items = 300) {
        const QString file = caseFile(name);
        SampleStoreOptions options;
        options.items = items;
        EXPECT_TRUE(WriteSampleStore(file, options));
        return file;
    }
    // The raw status and description of OpenPstStore, and what the wrapper returns.
    void expectRefused(const QString& file) {
        const QStringList before = QDir(QFileInfo(file).path()).entryList(QDir::AllEntries);
        const QByteArray bytes = contentOf(file);

        auto session = newSession();
        EXPECT_EQ(openStore(*session, file), nullptr);
        EXPECT_EQ(session->FindFolderByPath(QStringLiteral("\\\\store")), nullptr);
        DISPPARAMS params;
        params.rgvarg = {VARIANT::fromBstr(file)};
        VARIANT result;
        EXCEPINFO exception;
        EXPECT_EQ(session->m_lpDispatch->Invoke(0x6002001F, DISPATCH_METHOD, &params, &result,
                                                &exception),
                  DISP_E_EXCEPTION);
        EXPECT_TRUE(exception.bstrDescription.contains(file))
            << exception.bstrDescription.toStdString();
        session.reset();

        EXPECT_EQ(contentOf(file), bytes);
        EXPECT_EQ(QDir(QFileInfo(file).path()).entryList(QDir::AllEntries), before);
    }
};

TEST_F(BadInputTest, RefusedFilesStayExactlyAsTheyWere) {
    const QString empty = caseFile(QStringLiteral("empty"));
    writeBytes(empty, {});

    const QString noise = caseFile(QStringLiteral("noise"));
    QByteArray random(8192, Qt::Uninitialized);
    for (char& byte : random)
        byte = static_cast<char>(QRandomGenerator::global()->bounded(256));
    writeBytes(noise, random);

    const QString truncated = sampleStore(QStringLiteral("truncated"));
    QFile(truncated).resize(QFileInfo(truncated).size() / 2);
    const QString cutMidPage = sampleStore(QStringLiteral("cut"));
    QFile(cutMidPage).resize(5000);

    const QString foreign = caseFile(QStringLiteral("foreign"));
    RunSqlOnStoreFile(foreign, "CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT);"
                               "INSERT INTO notes (text) VALUES ('not a store');");
    const QString foreignWal = caseFile(QStringLiteral("foreign-wal"));
    RunSqlOnStoreFile(foreignWal,
                      "PRAGMA journal_mode = WAL; CREATE TABLE t (x); INSERT INTO t VALUES (1);");

    const QString newer = sampleStore(QStringLiteral("newer"), 20);
    RunSqlOnStoreFile(newer, "PRAGMA user_version = 2");

    const QString hollow = caseFile(QStringLiteral("hollow"));
    RunSqlOnStoreFile(hollow, "PRAGMA application_id = 1448365395; PRAGMA user_version = 1;"
                              "CREATE TABLE other (x);");

    const QString folder = caseFile(QStringLiteral("folder"));
    QDir().mkdir(folder);

    const struct {
        const char* name;
        QString file;
    } cases[] = {{"empty file", empty},          {"random bytes", noise},
                 {"truncated store", truncated}, {"store cut inside a page", cutMidPage},
                 {"foreign database", foreign},  {"foreign database in WAL mode", foreignWal},
                 {"newer schema", newer},        {"our id without our tables", hollow},
                 {"directory", folder}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectRefused(c.file);
    }
    QString why;
    EXPECT_FALSE(ReadStoreSnapshot(newer, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("newer"))) << why.toStdString();
}

// Refused by the permission check, also when the tests run as root: then the open is made
// by a child process that has given up root.
TEST_F(BadInputTest, UnreadableFileIsRefused) {
    const QString file = sampleStore(QStringLiteral("unreadable"), 20);
    ASSERT_TRUE(QFile(file).setPermissions(QFileDevice::WriteOwner));
    if (::geteuid() != 0) {
        expectRefused(file);
        return;
    }
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner | QFileDevice::ExeOther);
    QFile::setPermissions(QFileInfo(file).path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                              QFileDevice::ExeOther | QFileDevice::ReadOther |
                              QFileDevice::WriteOther);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int code = 3;
        if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
            std::unique_ptr<CStoreSession> session;
            code = CreateStoreSession(session) && openStore(*session, file) == nullptr ? 0 : 1;
        }
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(QDir(QFileInfo(file).path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("store.pst")});
}

// A named pipe is no store: it is refused at once instead of waiting for a writer that never
// comes. Should the open wait all the same, the guard below plays the writer so the test ends.
TEST_F(BadInputTest, NamedPipeIsRefusedWithoutWaiting) {
    const QString pipe = caseFile(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    auto refused = std::async(std::launch::async, [&] {
        CoInitialize(nullptr);
        bool result = false;
        {
            std::unique_ptr<CStoreSession> session;
            result = CreateStoreSession(session) && openStore(*session, pipe) == nullptr;
        }
        CoUninitialize();
        return result;
    });
    if (refused.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << "opening a named pipe waits for a writer";
        while (refused.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
            if (const int writer =
                    ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                writer >= 0)
                ::close(writer);
    }
    EXPECT_TRUE(refused.get());
    EXPECT_EQ(QDir(QFileInfo(pipe).path())
                  .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("store.pst")});
}

// Names, subjects and paths carrying SQL and path punctuation are plain data.
TEST_F(BadInputTest, AwkwardTextsRoundTripExactly) {
    const QString awkward[] = {
        QStringLiteral("quote \" and ' apostrophe"),
        QStringLiteral("semi; DROP TABLE items; --"),
        QStringLiteral("back\\slash\\\\twice"),
        QStringLiteral("new\nline\r\nand tab\t"),
        QStringLiteral("Ελληνικά Русский 日本語 עברית 😀"),
    };
    const QString file = path(QStringLiteral("awkward; \"name\".pst"));
    auto session = newSession();
    CMessageStore store(session->OpenPstStore(file, VARIANT::fromI4(1),
                                              VARIANT::fromBstr(awkward[2]), VARIANT::missing(),
                                              VARIANT::fromI4(1)));
    ASSERT_TRUE(store.m_lpDispatch);
    CStoreFolder top(store.GetTopFolder());
    CFolderCollection children(top.GetSubFolderCollection());
    for (const QString& text : awkward) {
        SCOPED_TRACE(text.toStdString());
        CStoreFolder folder(children.CreateFolder(text, VARIANT::fromBstr(text)));
        ASSERT_TRUE(folder.m_lpDispatch);
        const QString fullPath = top.GetFullPath() + QLatin1Char('\\') + text;
        EXPECT_EQ(folder.GetFullPath(), fullPath);
        CStoreFolder found(session->FindFolderByPath(fullPath));
        EXPECT_EQ(found.GetName(), text);
        EXPECT_EQ(found.GetItemClass(), text);
        CStoreItem item(
            CItemCollection(folder.GetItemCollection()).CreateItem(VARIANT::fromBstr(text)));
        COleDispatchDriver(item).InvokeHelper(0, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr,
                                              {VARIANT::fromBstr(text)});
        item.Commit();
    }
    session->EndSession();
    const auto snapshot = ReadStoreSnapshot(file);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->displayName, awkward[2]);
    ASSERT_EQ(snapshot->top.subFolders.size(), 6u); // with Deleted Items
    for (std::size_t i = 0; i < std::size(awkward); ++i) {
        const SampleFolder& folder = snapshot->top.subFolders[i + 1];
        EXPECT_EQ(folder.name, awkward[i]);
        ASSERT_EQ(folder.items.size(), 1u);
        EXPECT_EQ(folder.items[0].subject, awkward[i]);
        EXPECT_EQ(folder.items[0].messageClass, awkward[i]);
    }
}

} // namespace
