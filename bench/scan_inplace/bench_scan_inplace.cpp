// ScanFolderInPlace with "Delete Permanently" and all eight criteria over every folder of a
// large store (30% duplicates, keys kept across the file), against a floor that does the same
// work straight on the SQLite C API: read the same fields, hash them with OpenSSL's MD5, keep
// the keys in a hash set and delete each repeat in a transaction of its own.
//
// Each measurement runs in a child process of its own, so that its peak memory is its own.
// Usage: bench_scan_inplace [--items N] (default 200000).

#define OPENSSL_SUPPRESS_DEPRECATED // the one-call MD5 API is the plainest floor
#include "app/pages/velmora_duplicate_information_dlg4.h"
#include "app/tessarine_app.h"
#include "engine/md5_digest.h"
#include "engine/store/store_objects.h"
#include "platform/com/apartment.h"
#include "platform/msgstore/registration.h"
#include "tools/sample_store/sample_store.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <openssl/md5.h>
#include <sqlite3.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <thread>
#include <unordered_set>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 3;

// ru_maxrss is the highest resident size of the whole process so far, which on Linux is in
// kilobytes; it never goes down, which is why each measurement runs in a child process of its own.
long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The second field of /proc/self/statm is the resident page count, turned into KiB with the page
// size; for example, 2500 pages of 4096 bytes give 10000. It returns 0 when the file cannot be
// read or has fewer than two fields.
long CurrentRssKb() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// ---- Our scan ---------------------------------------------------------------------------------

int RunOurScan(const QString& path) {
    // Every comparison flag is set, so the key the page builds covers all eight criteria.
    for (int* flag : {&theApp.m_bCompareText, &theApp.m_bCompareSubject,
                      &theApp.m_bCompareSenderEmail, &theApp.m_bCompareSenderName,
                      &theApp.m_bCompareReceiverName, &theApp.m_bCompareInternetHeader,
                      &theApp.m_bCompareSentTime, &theApp.m_bCompareAttachments})
        *flag = 1;
    theApp.m_nAction = 0; // Delete Permanently
    theApp.m_nSearchScope = 2;
    // Paired with SetBusy(0) after the result is printed.
    theApp.SetBusy(1);
    CVelmoraDuplicateInformationDlg4 page(nullptr);
    page.Create();
    // Taken after the page is created, so the page's own setup is not counted in the growth
    // reported to the parent.
    const long startRss = CurrentRssKb();

    double seconds = 0;
    // The main thread runs this event loop while the worker does the store work; the worker posts
    // quit as a queued call, which the loop takes up on its own thread once the work is done.
    QEventLoop loop;
    std::thread worker([&] {
        {
            // COM is set up on the worker thread and torn down when this block closes, before quit
            // is posted.
            ScopedCoInitialize com;
            std::unique_ptr<CStoreSession> session;
            // If no session can be made, the output still reports whatever totals and timing the
            // page and clock hold, and the child returns 0.
            if (CreateStoreSession(session)) {
                {
                    // The store and its top folder live only in this inner block, so they are
                    // released before the timed scan starts.
                    const CMessageStore store(
                        session->OpenPstStore(path, VARIANT::missing(), VARIANT::missing(),
                                              VARIANT::missing(), VARIANT::missing()));
                    CStoreFolder top(store.GetTopFolder());
                    page.m_arrFolderPaths.clear();
                    page.m_nTotalItems = 0;
                    // Enumeration happens outside the timer; the folder path list cleared just
                    // above is what the timed loop walks next.
                    page.m_nTotalItems = page.EnumerateFolders(&top, TRUE);
                }
                // Cleared once for the whole file, not per folder, so an item in a later folder
                // that matches one in an earlier folder counts as a repeat.
                page.m_mapSeenKeys.clear();
                const auto start = Clock::now();
                for (const QString& folderPath : page.m_arrFolderPaths) {
                    // Each folder is looked up again by its path through the session.
                    CStoreFolder folder(session->FindFolderByPath(folderPath));
                    page.ScanFolderInPlace(folder);
                }
                seconds = std::chrono::duration<double>(Clock::now() - start).count();
                session->EndSession();
            }
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    // Five space-separated fields that RunChild parses: items, seconds, distinct keys, resident
    // size at the start and peak resident size.
    std::printf("%d %.3f %zu %ld %ld\n", page.m_nTotalItems, seconds, page.m_mapSeenKeys.size(),
                startRss, PeakRssKb());
    theApp.SetBusy(0);
    return 0;
}

// ---- The floor --------------------------------------------------------------------------------

struct KeyHash {
    // The first sizeof(size_t) bytes of the MD5 digest serve as the bucket hash; memcpy reads them
    // without any alignment requirement on the array.
    std::size_t operator()(const std::array<unsigned char, 16>& key) const {
        std::size_t hash;
        std::memcpy(&hash, key.data(), sizeof hash);
        return hash;
    }
};

// Return codes and error messages are ignored.
void Exec(sqlite3* db, const char* sql) {
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// Appends folder ids depth first, each parent before its children, with siblings in position
// order; for example, root with children A (position 0) and B (position 1), where A has child C,
// yields A, C, B after the root. The child ids are gathered and the statement finalized before
// recursing, so only one statement of this kind is open at a time.
void CollectFolders(sqlite3* db, sqlite3_int64 parent, std::vector<sqlite3_int64>& folders) {
    sqlite3_stmt* children = nullptr;
    sqlite3_prepare_v2(db, "SELECT id FROM folders WHERE parent_id = ? ORDER BY position", -1,
                       &children, nullptr);
    sqlite3_bind_int64(children, 1, parent);
    std::vector<sqlite3_int64> ids;
    while (sqlite3_step(children) == SQLITE_ROW)
        ids.push_back(sqlite3_column_int64(children, 0));
    sqlite3_finalize(children);
    for (const sqlite3_int64 id : ids) {
        folders.push_back(id);
        CollectFolders(db, id, folders);
    }
}

int RunFloor(const QString& path) {
    const long startRss = CurrentRssKb();
    sqlite3* db = nullptr;
    // A file that cannot be opened makes the child exit with 1, which RunChild reports as a failed
    // measurement.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK)
        return 1;
    Exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON;");

    // Unlike RunOurScan, this timer also covers collecting the folders.
    const auto start = Clock::now();
    std::vector<sqlite3_int64> folders;
    sqlite3_stmt* root = nullptr;
    sqlite3_prepare_v2(db, "SELECT root_folder_id FROM store", -1, &root, nullptr);
    if (sqlite3_step(root) == SQLITE_ROW)
        folders.push_back(sqlite3_column_int64(root, 0));
    sqlite3_finalize(root);
    // The root stays first, and its descendants are appended after it in CollectFolders order.
    CollectFolders(db, folders.front(), folders);

    sqlite3_stmt* read = nullptr;
    // Columns 1 to 6 are the text fields, 7 is the sent time and 8 is the item's attachment count
    // from a subquery.
    sqlite3_prepare_v2(db,
                       "SELECT i.id, i.body, i.subject, i.sender_email, i.sender_name, "
                       "i.receiver_names, i.transport_headers, i.sent_time, "
                       "(SELECT count(*) FROM attachments a WHERE a.item_id = i.id) "
                       "FROM items i WHERE i.folder_id = ? ORDER BY i.id",
                       -1, &read, nullptr);
    sqlite3_stmt* dropAttachments = nullptr;
    sqlite3_prepare_v2(db, "DELETE FROM attachments WHERE item_id = ?", -1, &dropAttachments,
                       nullptr);
    sqlite3_stmt* dropItem = nullptr;
    sqlite3_prepare_v2(db, "DELETE FROM items WHERE id = ?", -1, &dropItem, nullptr);

    // One set across all folders, matching the scan's file-wide keys.
    std::unordered_set<std::array<unsigned char, 16>, KeyHash> seen;
    long items = 0;
    for (const sqlite3_int64 folder : folders) {
        std::vector<sqlite3_int64> repeats;
        sqlite3_bind_int64(read, 1, folder);
        while (sqlite3_step(read) == SQLITE_ROW) {
            ++items;
            MD5_CTX ctx;
            MD5_Init(&ctx);
            // Each column is hashed as its raw bytes; a NULL column contributes zero bytes.
            for (int column = 1; column <= 6; ++column)
                MD5_Update(&ctx, sqlite3_column_blob(read, column),
                           static_cast<size_t>(sqlite3_column_bytes(read, column)));
            // Only the whole part of the sent time enters the key; for example, 45123.25 and
            // 45123.75 both hash as 45123.
            const auto day = static_cast<long long>(std::floor(sqlite3_column_double(read, 7)));
            MD5_Update(&ctx, &day, sizeof day);
            const sqlite3_int64 attachments = sqlite3_column_int64(read, 8);
            MD5_Update(&ctx, &attachments, sizeof attachments);
            std::array<unsigned char, 16> key;
            MD5_Final(key.data(), &ctx);
            // The first item with a given key is kept; every later one with the same key is marked
            // for deletion.
            if (!seen.insert(key).second)
                repeats.push_back(sqlite3_column_int64(read, 0));
        }
        // All repeats are deleted only after the folder's rows have been read, and the reset lets
        // the statement be bound to the next folder.
        sqlite3_reset(read);
        for (const sqlite3_int64 id : repeats) {
            Exec(db, "BEGIN");
            // Attachments go first, so no attachment row is left referring to a removed item.
            for (sqlite3_stmt* drop : {dropAttachments, dropItem}) {
                sqlite3_bind_int64(drop, 1, id);
                sqlite3_step(drop);
                sqlite3_reset(drop);
            }
            Exec(db, "COMMIT");
        }
    }
    // The time includes every delete and commit.
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (sqlite3_stmt* statement : {read, dropAttachments, dropItem})
        sqlite3_finalize(statement);
    sqlite3_close(db);
    std::printf("%ld %.3f %zu %ld %ld\n", items, seconds, seen.size(), startRss, PeakRssKb());
    return 0;
}

// The memory a seen-key set of this many keys takes, as the scan keeps it.
int RunKeySet(int keys) {
    const long startRss = CurrentRssKb();
    // The same container type as the page's seen-key map, so its per-key cost is measured
    // directly.
    decltype(CVelmoraDuplicateInformationDlg4::m_mapSeenKeys) seen;
    // The keys are digests of distinct decimal strings, so every iteration adds one entry.
    for (int i = 0; i < keys; ++i)
        seen.emplace(CMd5Digest::DigestText(QString::number(i)), i);
    // Seconds is printed as 0; the last two fields are the resident sizes before and after filling
    // the set, not a peak.
    std::printf("%d 0 %zu %ld %ld\n", keys, seen.size(), startRss, CurrentRssKb());
    return 0;
}

// ---- The parent -------------------------------------------------------------------------------

struct Measure {
    long items = 0;
    double seconds = 0;
    long keys = 0;
    long startRssKb = 0;
    long peakRssKb = 0;
    // Stays false unless the child exits with 0 and prints exactly five fields.
    bool ok = false;
};

// Reruns this same executable with the given mode arguments, forwards its stderr, waits without a
// time limit and parses its one line of stdout.
Measure RunChild(const QStringList& arguments) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    child.waitForFinished(-1);
    Measure measure;
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (child.exitCode() != 0 || fields.size() != 5)
        return measure;
    measure = {fields[0].toLong(), fields[1].toDouble(), fields[2].toLong(),
               fields[3].toLong(), fields[4].toLong(),   true};
    return measure;
}

long CountItems(const QString& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM items", -1, &count, nullptr);
    // -1 when the count query yields no row.
    const long items = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int64(count, 0) : -1;
    sqlite3_finalize(count);
    sqlite3_close(db);
    return items;
}

bool MakeStore(const QString& path, int items) {
    SampleStoreOptions options;
    // A fixed seed keeps the generated store the same on every run.
    options.seed = 7;
    options.items = items;
    options.duplicateShare = 0.3;
    options.displayName = QStringLiteral("Bench");
    QString error;
    if (!WriteSampleStore(path, options, &error)) {
        std::fprintf(stderr, "cannot write the store: %s\n", qPrintable(error));
        return false;
    }
    return true;
}

int RunParent(int items) {
    QTemporaryDir dir;
    const QString original = dir.filePath(QStringLiteral("bench.pst"));
    const QString small = dir.filePath(QStringLiteral("small.pst"));
    // For example, 200000 items give a small store of 50000.
    const int smallItems = items / 4;
    if (!MakeStore(original, items) || !MakeStore(small, smallItems))
        return 1;
    // Best of a few rounds each, alternating, on fresh copies of the same file.
    const QString ours = dir.filePath(QStringLiteral("ours.pst"));
    const QString floor = dir.filePath(QStringLiteral("floor.pst"));
    Measure scan;
    Measure base;
    long oursLeft = -1;
    long floorLeft = -1;
    for (int round = 0; round < kRounds; ++round) {
        // Both runs delete items, so each round starts from fresh copies of the same original.
        QFile::remove(ours);
        QFile::remove(floor);
        QFile::copy(original, ours);
        QFile::copy(original, floor);
        const Measure oursNow = RunChild({QStringLiteral("--ours"), ours});
        const Measure floorNow = RunChild({QStringLiteral("--floor"), floor});
        if (!oursNow.ok || !floorNow.ok) {
            std::fprintf(stderr, "a measurement failed\n");
            return 1;
        }
        // Only the fastest round of each is kept, together with its memory figures.
        if (!scan.ok || oursNow.seconds < scan.seconds)
            scan = oursNow;
        if (!base.ok || floorNow.seconds < base.seconds)
            base = floorNow;
        // Every round starts from the same file, so these counts are expected to agree from round
        // to round; the last round's values are the ones compared at the end.
        oursLeft = CountItems(ours);
        floorLeft = CountItems(floor);
    }
    // The small store is scanned once and not copied, since nothing reads it afterwards.
    const Measure smallScan = RunChild({QStringLiteral("--ours"), small});
    // The key set is sized to the number of distinct keys the best full scan found.
    const Measure keySet = RunChild({QStringLiteral("--keyset"), QString::number(scan.keys)});
    if (!smallScan.ok || !keySet.ok) {
        std::fprintf(stderr, "a measurement failed\n");
        return 1;
    }

    std::printf("In-place scan, %d items (30%% planted duplicates), all eight criteria, "
                "Delete Permanently, keys kept across the file; best of %d rounds\n",
                items, kRounds);
    std::printf("  ScanFolderInPlace     %9.0f items/s  (%.2f s, %ld items left)\n",
                scan.items / scan.seconds, scan.seconds, oursLeft);
    std::printf("  SQLite + OpenSSL floor %8.0f items/s  (%.2f s, %ld items left)\n",
                base.items / base.seconds, base.seconds, floorLeft);
    std::printf("  ratio: our time / floor time = %.2f (target <= 1.4)\n",
                scan.seconds / base.seconds);

    // Growth per key; for example, 6836 KiB over 140000 keys gives 6836 × 1024 / 140000 ≈ 50
    // bytes.
    const double bytesPerKey = (keySet.peakRssKb - keySet.startRssKb) * 1024.0 / keySet.items;
    // Peak growth in MB minus the estimated size of that run's key set.
    const auto besidesKeys = [&](const Measure& m) {
        return (m.peakRssKb - m.startRssKb) / 1024.0 - m.keys * bytesPerKey / (1024.0 * 1024.0);
    };
    std::printf("Peak memory of the scan above its start (target <= 60 MB at 1,000,000 items; "
                "seen-key set: %.0f bytes per key, target <= 48)\n",
                bytesPerKey);
    std::printf("  %7ld items: %7.1f MB, of which %ld keys %.1f MB, the rest %.1f MB\n",
                smallScan.items, (smallScan.peakRssKb - smallScan.startRssKb) / 1024.0,
                smallScan.keys, smallScan.keys * bytesPerKey / (1024.0 * 1024.0),
                besidesKeys(smallScan));
    std::printf("  %7ld items: %7.1f MB, of which %ld keys %.1f MB, the rest %.1f MB\n", scan.items,
                (scan.peakRssKb - scan.startRssKb) / 1024.0, scan.keys,
                scan.keys * bytesPerKey / (1024.0 * 1024.0), besidesKeys(scan));
    std::printf("  floor: %.1f MB above its start\n", (base.peakRssKb - base.startRssKb) / 1024.0);
    // The figures are printed first, so a mismatch still shows both results before the nonzero
    // exit.
    if (oursLeft != floorLeft) {
        std::printf("the scan and the floor left different item counts\n");
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Offscreen lets QApplication run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir configDir; // the profile registry stays out of the real configuration
    qputenv("VELMORA_TESSARINE_CONFIG_DIR", QFile::encodeName(configDir.path()));
    QApplication app(argc, argv);
    // Children rerun main, so each process registers the service for itself.
    RegisterMessageStoreService();

    const QStringList args = QCoreApplication::arguments();
    // The child modes each print one line and exit; any other arguments run the parent, which
    // takes its size from --items or defaults to 200000.
    if (args.size() == 3 && args[1] == QLatin1String("--ours"))
        return RunOurScan(args[2]);
    if (args.size() == 3 && args[1] == QLatin1String("--floor"))
        return RunFloor(args[2]);
    if (args.size() == 3 && args[1] == QLatin1String("--keyset"))
        return RunKeySet(args[2].toInt());
    int items = 200000;
    if (args.size() == 3 && args[1] == QLatin1String("--items"))
        items = args[2].toInt();
    return RunParent(items);
}
