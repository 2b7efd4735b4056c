// bench_store_walk [folder]: builds a store of 200,000 items and one of 2,000 with the sample
// builder (in the folder given, else a temporary one), then measures in one run:
//   (a) opening the large store through the wrappers, which proves the file whole first
//       (median of repeated opens), against a plain sequential read of the same file from the
//       page cache (best of repeated reads), and against SQLite's integrity check alone on the
//       same file (median of repeated checks),
//   (b) walking every folder and item through the wrappers, reading subject, sender e-mail,
//       sender name, receiver name, sending time, body and attachment count,
//   (c) the same walk straight on the SQLite C API (the floor);
// (b) and (c) run on the large store three times each, alternately, and the best of each
// counts. It prints items per second for (b) and (c), the ratio (b)/(c) of their times, the ratio
// of the open time to the integrity check's time (opening is that check, so this is the target)
// and, for reference, to the read time, and the peak memory of each walk.

#include "engine/store/store_objects.h"
#include "platform/com/apartment.h"
#include "platform/msgstore/registration.h"
#include "tools/sample_store/sample_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct WalkResult {
    qint64 items = 0;
    qint64 checksum = 0; // keeps the reads from being optimised away
    double seconds = 0;
    qint64 peakKiB = 0;
};

// Builds in a child process, so the builder's memory never counts towards the walks.
bool buildStore(const QString& path, int items) {
    if (QFile::exists(path))
        return true;
    const pid_t child = ::fork();
    if (child == 0) {
        SampleStoreOptions options;
        options.items = items;
        options.seed = 42;
        QString error;
        const bool ok = WriteSampleStore(path, options, &error);
        if (!ok)
            std::fprintf(stderr, "%s\n", qPrintable(error));
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

qint64 procStatusKiB(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').front().toLongLong();
    return -1;
}

// Lets the next VmHWM reading show the peak of what follows only.
void resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

IDispatch* openStore(CStoreSession& session, const QString& path) {
    return session.OpenPstStore(path, VARIANT::missing(), VARIANT::missing(), VARIANT::missing(),
                                VARIANT::missing());
}

double medianOpenSeconds(const QString& path, int repeats) {
    std::unique_ptr<CStoreSession> session;
    CreateStoreSession(session);
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        CMessageStore store(openStore(*session, path));
        CStoreFolder top(store.GetTopFolder());
        times.push_back(timer.nsecsElapsed() / 1e9);
        top.ReleaseDispatch();
        store.ReleaseDispatch();
        session->EndSession();
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// SQLite's integrity check alone, on a connection of its own that only reads the file; the
// median of `repeats`.
double medianIntegrityCheckSeconds(const QString& path, int repeats) {
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        sqlite3* db = nullptr;
        sqlite3_stmt* check = nullptr;
        QElapsedTimer timer;
        timer.start();
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
        const bool ok =
            sqlite3_step(check) == SQLITE_ROW &&
            qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok") == 0;
        sqlite3_finalize(check);
        sqlite3_close(db);
        times.push_back(timer.nsecsElapsed() / 1e9);
        if (!ok)
            std::printf("warning: the integrity check fails on %s\n", qPrintable(path));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Reads the whole file front to back in blocks of `blockSize` bytes; the best of `repeats`.
double sequentialReadSeconds(const QString& path, int repeats, int blockSize) {
    double best = 0;
    QByteArray block(blockSize, Qt::Uninitialized);
    for (int i = 0; i < repeats; ++i) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            return 0;
        QElapsedTimer timer;
        timer.start();
        while (file.read(block.data(), block.size()) > 0) {
        }
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (i == 0 || seconds < best)
            best = seconds;
    }
    return best;
}

void walkFolder(const CStoreFolder& folder, WalkResult& result) {
    CItemCollection items(folder.GetItemCollection());
    const LONG count = items.GetCount();
    for (LONG i = 1; i <= count; ++i) {
        CStoreItem item(items.GetItemAt(VARIANT::fromUI4(static_cast<std::uint32_t>(i))));
        result.checksum += item.GetSubject().size() + item.GetSenderEmail().size() +
                           item.GetSenderName().size() + item.GetReceiverName().size() +
                           item.GetText().size() + static_cast<qint64>(item.GetSendingTime());
        result.checksum += CAttachmentCollection(item.GetAttachmentCollection()).GetCount();
        ++result.items;
    }
    CFolderCollection children(folder.GetSubFolderCollection());
    const LONG folders = children.GetCount();
    for (LONG i = 1; i <= folders; ++i)
        walkFolder(CStoreFolder(children.FindFolder(VARIANT::fromI4(i))), result);
}

WalkResult walkThroughWrappers(const QString& path) {
    WalkResult result;
    resetPeak();
    QElapsedTimer timer;
    timer.start();
    {
        std::unique_ptr<CStoreSession> session;
        CreateStoreSession(session);
        CMessageStore store(openStore(*session, path));
        walkFolder(CStoreFolder(store.GetTopFolder()), result);
        session->EndSession();
    }
    result.seconds = timer.nsecsElapsed() / 1e9;
    result.peakKiB = procStatusKiB("VmHWM:");
    return result;
}

// The floor: the same folder-by-folder, item-by-item walk with prepared statements.
class DirectWalk {
public:
    explicit DirectWalk(const QString& path) {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READONLY, nullptr);
        prepare(&m_children, "SELECT id FROM folders WHERE parent_id = ? ORDER BY position, id");
        prepare(&m_ids, "SELECT id FROM items WHERE folder_id = ? ORDER BY id");
        prepare(&m_item, "SELECT subject, sender_email, sender_name, receiver_names, sent_time, "
                         "body FROM items WHERE id = ?");
        prepare(&m_attachments, "SELECT COUNT(*) FROM attachments WHERE item_id = ?");
    }
    ~DirectWalk() {
        for (sqlite3_stmt* statement : {m_children, m_ids, m_item, m_attachments})
            sqlite3_finalize(statement);
        sqlite3_close(m_db);
    }
    DirectWalk(const DirectWalk&) = delete;
    DirectWalk& operator=(const DirectWalk&) = delete;

    void walk(WalkResult& result) {
        sqlite3_stmt* root = nullptr;
        sqlite3_prepare_v2(m_db, "SELECT root_folder_id FROM store", -1, &root, nullptr);
        sqlite3_step(root);
        const qint64 rootId = sqlite3_column_int64(root, 0);
        sqlite3_finalize(root);
        walkFolder(rootId, result);
    }

private:
    void prepare(sqlite3_stmt** statement, const char* sql) {
        sqlite3_prepare_v2(m_db, sql, -1, statement, nullptr);
    }
    QString text(int column) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_item, column)),
                                 sqlite3_column_bytes(m_item, column));
    }
    std::vector<qint64> column0(sqlite3_stmt* statement, qint64 key) {
        std::vector<qint64> ids;
        sqlite3_bind_int64(statement, 1, key);
        while (sqlite3_step(statement) == SQLITE_ROW)
            ids.push_back(sqlite3_column_int64(statement, 0));
        sqlite3_reset(statement);
        return ids;
    }
    void walkFolder(qint64 folderId, WalkResult& result) {
        for (const qint64 id : column0(m_ids, folderId)) {
            sqlite3_bind_int64(m_item, 1, id);
            if (sqlite3_step(m_item) == SQLITE_ROW) {
                result.checksum += text(0).size() + text(1).size() + text(2).size() +
                                   text(3).size() + text(5).size() +
                                   static_cast<qint64>(sqlite3_column_double(m_item, 4));
            }
            sqlite3_reset(m_item);
            result.checksum += column0(m_attachments, id).front();
            ++result.items;
        }
        for (const qint64 child : column0(m_children, folderId))
            walkFolder(child, result);
    }

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_children = nullptr;
    sqlite3_stmt* m_ids = nullptr;
    sqlite3_stmt* m_item = nullptr;
    sqlite3_stmt* m_attachments = nullptr;
};

WalkResult walkDirectly(const QString& path) {
    WalkResult result;
    resetPeak();
    QElapsedTimer timer;
    timer.start();
    {
        DirectWalk walk(path);
        walk.walk(result);
    }
    result.seconds = timer.nsecsElapsed() / 1e9;
    result.peakKiB = procStatusKiB("VmHWM:");
    return result;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir scratch;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : scratch.path();
    const QString small = folder + QStringLiteral("/walk-2k.pst");
    const QString large = folder + QStringLiteral("/walk-200k.pst");
    std::printf("building %s and %s ...\n", qPrintable(small), qPrintable(large));
    if (!buildStore(small, 2000) || !buildStore(large, 200000)) {
        std::fprintf(stderr, "bench_store_walk: cannot build the sample stores\n");
        return 1;
    }

    CoInitialize(nullptr);
    RegisterMessageStoreService();

    // The first read warms the page cache; the open then reads the same cached file.
    const double readLarge = sequentialReadSeconds(large, 5, 1 << 20);
    const double readLargeByPage = sequentialReadSeconds(large, 5, 4096);
    const double openLarge = medianOpenSeconds(large, 5);
    const double checkLarge = medianIntegrityCheckSeconds(large, 5);
    // Warm the page cache for both files so the walks compare work, not disk reads.
    walkDirectly(small);
    walkDirectly(large);
    const WalkResult wrapSmall = walkThroughWrappers(small);
    // Alternate the two large walks and keep the faster of three each, so a busy machine
    // does not tilt the ratio.
    WalkResult wrapLarge;
    WalkResult directLarge;
    for (int round = 0; round < 3; ++round) {
        const WalkResult wrapped = walkThroughWrappers(large);
        const WalkResult direct = walkDirectly(large);
        if (round == 0 || wrapped.seconds < wrapLarge.seconds)
            wrapLarge = wrapped;
        if (round == 0 || direct.seconds < directLarge.seconds)
            directLarge = direct;
    }

    if (wrapLarge.checksum != directLarge.checksum || wrapLarge.items != 200000)
        std::printf("warning: the two walks read different data (%lld vs %lld)\n",
                    static_cast<long long>(wrapLarge.checksum),
                    static_cast<long long>(directLarge.checksum));
    std::printf("(a) open and verify 200k store: %.3f s (median of 5)\n", openLarge);
    std::printf("    sequential read of the file (%.0f MB, best of 5): %.3f s in 1 MiB blocks, "
                "%.3f s in 4 KiB blocks (SQLite's page size)\n",
                QFileInfo(large).size() / 1e6, readLarge, readLargeByPage);
    std::printf("    SQLite's integrity check alone (median of 5): %.3f s; ratio open/check: %.2f "
                "(target <= 1.5)\n",
                checkLarge, openLarge / checkLarge);
    std::printf("    for reference, ratio open/read: %.2f; against the read by page: %.2f\n",
                openLarge / readLarge, openLarge / readLargeByPage);
    std::printf("(b) wrapper walk 200k: %lld items in %.2f s = %.0f items/s\n",
                static_cast<long long>(wrapLarge.items), wrapLarge.seconds,
                wrapLarge.items / wrapLarge.seconds);
    std::printf("(c) direct walk 200k:  %lld items in %.2f s = %.0f items/s\n",
                static_cast<long long>(directLarge.items), directLarge.seconds,
                directLarge.items / directLarge.seconds);
    std::printf("    walk-time ratio (b)/(c): %.2f (target <= 3)\n",
                wrapLarge.seconds / directLarge.seconds);
    std::printf("    peak memory, wrapper walk 2k: %.1f MB, 200k: %.1f MB, difference %.1f MB "
                "(target <= 50)\n",
                wrapSmall.peakKiB / 1024.0, wrapLarge.peakKiB / 1024.0,
                (wrapLarge.peakKiB - wrapSmall.peakKiB) / 1024.0);
    CoUninitialize();
    return 0;
}
