// A process that dies at any moment leaves a sound store: a child moves (or deletes) items in
// a loop through the service and is killed with SIGKILL at a random moment.

#include "store_test_support.h"
#include "tools/sample_store/sample_store.h"

#include "platform/msgstore/store_database.h"
#include "platform/msgstore/store_file_lock.h"

#include <QDir>
#include <QRandomGenerator>
#include <csignal>
#include <fcntl.h>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Number of items in folder A. Each has the unique subject "item N" and one 512-byte attachment
// filled with byte N, and every count check below compares against this.
constexpr int kItems = 150;

// Sends the line with a single raw write(2) and ignores the result, so nothing is buffered in the
// process. Whatever a write call finished before SIGKILL is already in the pipe or file for the
// parent to read.
void writeLine(int fd, const QString& line) {
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    [[maybe_unused]] const ssize_t written = ::write(fd, bytes.constData(), bytes.size());
}

// Every test starts from a store whose folder A holds kItems items and whose folder B is empty,
// written before any child is forked.
class CrashSafetyTest : public StoreServiceTest {
protected:
    void SetUp() override {
        StoreServiceTest::SetUp();
        SampleStore fixture;
        fixture.displayName = QStringLiteral("Crash");
        SampleFolder a;
        a.name = QStringLiteral("A");
        for (int i = 0; i < kItems; ++i) {
            SampleItem item = SampleItem::mail(QStringLiteral("item %1").arg(i));
            item.attachments = {{QStringLiteral("x.bin"), QByteArray(512, char(i))}};
            a.items.push_back(item);
        }
        SampleFolder b;
        b.name = QStringLiteral("B");
        fixture.top.subFolders = {a, b};
        ASSERT_TRUE(WriteStore(file(), fixture));
    }
    QString file() const { return path(QStringLiteral("crash.pst")); }

    // Runs `work` in a child that signals once it has started, kills it after a random
    // pause and reaps it.
    template <typename Work> void killMidway(Work work) {
        // The child writes on ready[1] once its objects are set up, and the parent blocks on
        // ready[0]. The random delay therefore counts from the start of the work loop, not from
        // fork.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // In the child, _exit ends the process without running the parent's copied test teardown.
        // Exit code 3 means no session could be made. In either exit case the parent's assertions
        // fail because no kill happened.
        if (child == 0) {
            ::close(ready[0]);
            std::unique_ptr<CStoreSession> session;
            if (!CreateStoreSession(session))
                ::_exit(3);
            work(*session, ready[1]);
            ::_exit(0);
        }
        ::close(ready[1]);
        char started = 0;
        // If the child exits before signalling, both copies of the write end are closed. The read
        // then returns 0 and the assertion fails instead of blocking.
        ASSERT_EQ(::read(ready[0], &started, 1), 1);
        ::close(ready[0]);
        // bounded(200) yields 0 to 199, so the pause is 20 to 219 ms.
        std::this_thread::sleep_for(
            std::chrono::milliseconds(20 + QRandomGenerator::global()->bounded(200)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child that returned on its own would prove nothing about a crash, so every work lambda
        // loops or pauses forever.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended before it was killed";
    }
};

// SetUp runs once per test, so each of the three rounds starts from the store the previous kill
// left behind.
TEST_F(CrashSafetyTest, KilledWhileMovingEveryItemIsInExactlyOneFolder) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        killMidway([&](CStoreSession& session, int ready) {
            CMessageStore store(openStore(session, file()));
            CStoreFolder a(session.FindFolderByPath(QStringLiteral("\\\\Crash\\A")));
            CStoreFolder b(session.FindFolderByPath(QStringLiteral("\\\\Crash\\B")));
            writeLine(ready, QStringLiteral("go"));
            for (;;) {
                // Moves everything from A to B, then from B to A, forever, so at any moment some
                // move is in flight.
                for (const CStoreFolder* from : {&a, &b}) {
                    const CStoreFolder& to = from == &a ? b : a;
                    CItemCollection items(from->GetItemCollection());
                    // MoveInto hands back the moved item, which is released at once so the child
                    // holds no extra reference.
                    for (LONG i = 1; i <= items.GetCount(); ++i)
                        if (IDispatch* moved = itemAt(items, i).MoveInto(to.m_lpDispatch))
                            moved->Release();
                }
            }
        });
        EXPECT_EQ(IntegrityCheckOf(file()), QStringLiteral("ok"));
        const auto after = ReadStoreSnapshot(file());
        ASSERT_TRUE(after);
        // The multiset counts duplicates and the set does not, so checking both catches loss and
        // duplication. For example, item 7 in both folders gives 151 and 150, and a lost item
        // gives 149 for both.
        std::multiset<QString> subjects;
        for (const SampleFolder& folder : after->top.subFolders)
            for (const SampleItem& item : folder.items) {
                subjects.insert(item.subject);
                // Each surviving item must still carry exactly its one attachment after the
                // interrupted moves.
                EXPECT_EQ(item.attachments.size(), 1u);
            }
        EXPECT_EQ(subjects.size(), std::size_t{kItems});
        EXPECT_EQ(std::set<QString>(subjects.begin(), subjects.end()).size(), std::size_t{kItems});
    }
}

TEST_F(CrashSafetyTest, KilledWhileDeletingAnItemIsGoneOnlyIfItsDeleteCommitted) {
    const QString logPath = path(QStringLiteral("deletes.log"));
    killMidway([&](CStoreSession& session, int ready) {
        // The log is opened with O_APPEND and written with unbuffered writes. At the kill it
        // therefore shows exactly which Remove calls had begun and which had returned.
        const int log =
            ::open(QFile::encodeName(logPath).constData(), O_CREAT | O_WRONLY | O_APPEND, 0644);
        CMessageStore store(openStore(session, file()));
        CStoreFolder a(session.FindFolderByPath(QStringLiteral("\\\\Crash\\A")));
        CItemCollection items(a.GetItemCollection());
        writeLine(ready, QStringLiteral("go"));
        for (;;) {
            for (LONG i = 1; i <= items.GetCount(); ++i) {
                CStoreItem item = itemAt(items, i);
                const QString subject = item.GetSubject();
                writeLine(log, QStringLiteral("begin ") + subject);
                // The mode is passed as VT_INT. DispatchRulesTest shows that Remove refuses the
                // same value as VT_I4.
                item.Remove(VARIANT::fromInt(2));
                writeLine(log, QStringLiteral("done ") + subject);
                // Slow down a little so the kill lands somewhere in the middle.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            // The collection is fetched again after each pass. Once A is empty, the child sleeps
            // in pause() until killed, so the test still sees death by signal even if every delete
            // finished.
            items = CItemCollection(a.GetItemCollection());
            if (items.GetCount() == 0)
                for (;;)
                    ::pause();
        }
    });
    EXPECT_EQ(IntegrityCheckOf(file()), QStringLiteral("ok"));
    std::set<QString> begun;
    std::set<QString> done;
    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Only lines with the two prefixes count. The empty piece after the final newline matches
    // neither prefix.
    for (const QByteArray& line : log.readAll().split('\n')) {
        const QString text = QString::fromUtf8(line);
        if (text.startsWith(QStringLiteral("begin ")))
            begun.insert(text.mid(6));
        else if (text.startsWith(QStringLiteral("done ")))
            done.insert(text.mid(5));
    }
    const auto after = ReadStoreSnapshot(file());
    ASSERT_TRUE(after);
    std::set<QString> present;
    for (const SampleItem& item : FindSampleFolder(after->top, {QStringLiteral("A")})->items)
        present.insert(item.subject);
    for (int i = 0; i < kItems; ++i) {
        const QString subject = QStringLiteral("item %1").arg(i);
        // A delete that returned must have removed its item, and a missing item must have had its
        // delete begun. An item begun but not done may be present or gone.
        if (done.contains(subject)) {
            EXPECT_FALSE(present.contains(subject)) << subject.toStdString();
        }
        if (!present.contains(subject)) {
            EXPECT_TRUE(begun.contains(subject)) << subject.toStdString();
        }
    }
    // Deletes run one at a time, so at most the single Remove in flight at the kill can be logged
    // as begun without done.
    EXPECT_LE(begun.size() - done.size(), 1u);
}

// A store creation killed midway leaves its scratch file behind; the next creation in that
// folder removes it, and leaves a scratch file that is still being built alone.
TEST_F(CrashSafetyTest, KilledCreationLeavesNothingOnceTheNextCreationRuns) {
    // A folder of its own, so the only scratch files listed are the ones this test makes.
    QDir folder(path(QStringLiteral("out")));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    // Scratch names start with a dot, so QDir::Hidden is needed for entryList to see them.
    const QStringList scratchNames{QStringLiteral(".vt-store-*")};
    const auto scratchFiles = [&] {
        return folder.entryList(scratchNames, QDir::Files | QDir::Hidden | QDir::System);
    };
    // The child adds a folder inside the creation callback, signals, then waits. The kill
    // therefore lands while the scratch file exists and killed.pst has not yet been produced.
    killMidway([&](CStoreSession&, int ready) {
        StoreDatabase::create(folder.filePath(QStringLiteral("killed.pst")), QStringLiteral("K"),
                              true, [&](StoreDatabase& draft) {
                                  draft.createFolder(draft.rootFolderId(), QStringLiteral("A"),
                                                     QStringLiteral("IPM.Note"));
                                  writeLine(ready, QStringLiteral("go"));
                                  for (;;)
                                      ::pause();
                              });
    });
    ASSERT_FALSE(scratchFiles().isEmpty());

    // Another creation, still at work in this process, holds its scratch file.
    const QString busyScratch = folder.filePath(QStringLiteral(".vt-store-1-busy.tmp"));
    // A scratch file held under an exclusive lock stands for a creation still running, which the
    // next creation must leave in place.
    const int busy =
        ::open(QFile::encodeName(busyScratch).constData(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
    ASSERT_GE(busy, 0);
    ASSERT_TRUE(StoreFileLock::lockExclusively(busy));

    // Opening next.pst creates it, and that creation is what has to sweep up unlocked scratch
    // files in the folder.
    auto session = newSession();
    CMessageStore created(openStore(*session, folder.filePath(QStringLiteral("next.pst"))));
    EXPECT_TRUE(created.m_lpDispatch);
    created.ReleaseDispatch();
    session->EndSession();
    // Only the locked file survives, and killed.pst never appeared. The plain
    // entryList(QDir::Files) skips dot-files, so it shows only the finished store.
    EXPECT_EQ(scratchFiles(), QStringList{QFileInfo(busyScratch).fileName()});
    EXPECT_EQ(folder.entryList(QDir::Files), QStringList{QStringLiteral("next.pst")});
    ::close(busy);
}

} // namespace
