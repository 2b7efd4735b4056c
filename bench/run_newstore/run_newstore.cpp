// bench_run_newstore [--items N] [folder]: a new-store run of one store (200,000 items by
// default, 30% planted duplicates) through the real run page on the offscreen platform, all
// folders ticked, all eight criteria, the across-file scope; against a floor that copies the
// same first occurrences straight on the SQLite C API. Prints items per second of both, the
// ratio of their times, the process's peak memory when the run has ended, and the worst
// lateness of a 10 ms timer on the user-interface thread while the run went on (how long the
// window could not answer). A store built before in `folder` is used again.
//
// The run's fixed pauses (2 s after the file) are waits, not work: they are set to zero here.

#include "app/pages/velmora_duplicate_information_dlg4.h"
#include "app/tessarine_app.h"
#include "app/unattended_prompts.h"
#include "engine/run_driver.h"
#include "platform/msgstore/registration.h"
#include "tools/sample_store/sample_store.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <sqlite3.h>
#include <sys/resource.h>

namespace {

const QString kDisplayName = QStringLiteral("Bench");

struct RunFigures {
    double seconds = 0;
    double worstLatenessMs = 0;
    long peakRssKb = 0;
    qsizetype savedLines = 0;
    qsizetype seenKeys = 0;
};

long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The run as a user starts it: Run Task on the shown page, the event loop serving the window
// until the worker has ended, a 10 ms timer measuring how late the window answers.
RunFigures RunThroughPage(const QString& source, const QString& outputFolder) {
    theApp.m_nSourceMode = 1;
    theApp.m_nOutputMode = 1;
    theApp.m_nSearchScope = 2;
    theApp.m_strSinglePstPath = source;
    theApp.m_strSinglePstSize = CTessarineApp::GetFileSizeText(source);
    theApp.m_arrSelectedFolders = SampleFolderPaths(MailClientSkeleton(kDisplayName));
    theApp.m_strOutputFolder = outputFolder;
    theApp.m_bCompareText = theApp.m_bCompareSubject = theApp.m_bCompareSenderEmail = 1;
    theApp.m_bCompareSenderName = theApp.m_bCompareReceiverName = 1;
    theApp.m_bCompareInternetHeader = theApp.m_bCompareSentTime = 1;
    theApp.m_bCompareAttachments = 1;
    theApp.m_strCriteriaText = QStringLiteral("all eight");

    CVelmoraDuplicateInformationDlg4 page(nullptr);
    page.Create();
    page.show();

    RunFigures figures;
    QElapsedTimer clock;
    qint64 lastTick = 0;
    QTimer ticker;
    ticker.setInterval(10);
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, &page, [&] {
        const qint64 now = clock.nsecsElapsed();
        figures.worstLatenessMs = std::max(figures.worstLatenessMs, (now - lastTick) / 1e6 - 10.0);
        lastTick = now;
    });
    QEventLoop loop;
    QObject::connect(&page, &CWizardPage::workerFinished, &loop, &QEventLoop::quit);

    clock.start();
    ticker.start();
    page.OnClickedRunTask();
    loop.exec();
    figures.seconds = clock.nsecsElapsed() / 1e9;
    ticker.stop();
    // Read before the report's text is gathered into one string below.
    figures.peakRssKb = PeakRssKb();
    figures.seenKeys = static_cast<qsizetype>(page.m_mapSeenKeys.size());
    figures.savedLines = page.GetReportText().count(QStringLiteral("Saving email: "));
    return figures;
}

// ---- The floor: the same copy straight on SQLite -------------------------------------------

class Sqlite {
public:
    explicit Sqlite(const QString& path) {
        if (sqlite3_open(QFile::encodeName(path).constData(), &m_db) != SQLITE_OK)
            std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
    }
    ~Sqlite() { sqlite3_close(m_db); }
    Sqlite(const Sqlite&) = delete;
    Sqlite& operator=(const Sqlite&) = delete;
    void exec(const char* sql) const { sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }
    sqlite3_stmt* prepare(const char* sql) const {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK)
            std::fprintf(stderr, "%s\n", sqlite3_errmsg(m_db));
        return statement;
    }
    sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

QString TextColumn(sqlite3_stmt* statement, int column) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                             sqlite3_column_bytes(statement, column));
}

// Folder ids by full path, pre-order.
QList<QPair<QString, qint64>> FolderPaths(const Sqlite& db, const char* schema) {
    QHash<qint64, QPair<qint64, QString>> rows; // id -> (parent, name)
    QList<qint64> order;
    sqlite3_stmt* folders = db.prepare(QByteArray("SELECT id, parent_id, name FROM ")
                                           .append(schema)
                                           .append(".folders ORDER BY "
                                                   "parent_id, position")
                                           .constData());
    while (sqlite3_step(folders) == SQLITE_ROW) {
        const qint64 id = sqlite3_column_int64(folders, 0);
        rows.insert(id, {sqlite3_column_int64(folders, 1), TextColumn(folders, 2)});
        order.append(id);
    }
    sqlite3_finalize(folders);
    QList<QPair<QString, qint64>> paths;
    for (const qint64 id : order) {
        QString path;
        for (qint64 at = id; at != 0 && rows.contains(at); at = rows[at].first)
            path = rows[at].first == 0 ? QString(QStringLiteral("top") + path)
                                       : QString(QLatin1Char('\\') + rows[at].second + path);
        paths.append({path, id});
    }
    return paths;
}

// Reads the eight values of every item, keeps the first of every key and copies it, with its
// attachments, into the folder of the same path in the output, one transaction per item.
qint64 FloorCopy(const QString& source, const QString& output) {
    Sqlite db(output);
    db.exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON;");
    const QByteArray attach =
        "ATTACH DATABASE '" + QFile::encodeName(source).replace('\'', "''") + "' AS src";
    db.exec(attach.constData());

    QHash<QString, qint64> outputFolders;
    for (const auto& [path, id] : FolderPaths(db, "main"))
        outputFolders.insert(path, id);

    sqlite3_stmt* items = db.prepare(
        "SELECT i.id, i.body, i.subject, i.sender_email, i.sender_name, i.receiver_names, "
        "i.transport_headers, i.sent_time, (SELECT count(*) FROM src.attachments a WHERE "
        "a.item_id = i.id) FROM src.items i WHERE i.folder_id = ? ORDER BY i.id");
    sqlite3_stmt* copyItem = db.prepare(
        "INSERT INTO main.items (folder_id, message_class, subject, sender_email, sender_name, "
        "receiver_names, sent_time, received_time, expiry_time, flag_state, unread, sent, body, "
        "transport_headers) SELECT ?, message_class, subject, sender_email, sender_name, "
        "receiver_names, sent_time, received_time, expiry_time, flag_state, unread, sent, body, "
        "transport_headers FROM src.items WHERE id = ?");
    sqlite3_stmt* copyAttachments =
        db.prepare("INSERT INTO main.attachments (item_id, name, data) SELECT ?, name, data FROM "
                   "src.attachments WHERE item_id = ? ORDER BY id");

    QSet<QByteArray> seen;
    qint64 copied = 0;
    for (const auto& [path, sourceFolder] : FolderPaths(db, "src")) {
        const qint64 outputFolder = outputFolders.value(path);
        sqlite3_bind_int64(items, 1, sourceFolder);
        while (sqlite3_step(items) == SQLITE_ROW) {
            QCryptographicHash md5(QCryptographicHash::Md5);
            for (int column = 1; column <= 6; ++column)
                md5.addData(QByteArrayView(
                    reinterpret_cast<const char*>(sqlite3_column_text(items, column)),
                    sqlite3_column_bytes(items, column)));
            const qint64 day = static_cast<qint64>(sqlite3_column_double(items, 7));
            const qint64 attachments = sqlite3_column_int64(items, 8);
            md5.addData(
                QByteArray(QByteArray::number(day) + '/' + QByteArray::number(attachments)));
            if (seen.contains(md5.result()))
                continue;
            seen.insert(md5.result());
            const qint64 id = sqlite3_column_int64(items, 0);
            db.exec("BEGIN");
            sqlite3_bind_int64(copyItem, 1, outputFolder);
            sqlite3_bind_int64(copyItem, 2, id);
            sqlite3_step(copyItem);
            sqlite3_reset(copyItem);
            sqlite3_bind_int64(copyAttachments, 1, sqlite3_last_insert_rowid(db.handle()));
            sqlite3_bind_int64(copyAttachments, 2, id);
            sqlite3_step(copyAttachments);
            sqlite3_reset(copyAttachments);
            db.exec("COMMIT");
            ++copied;
        }
        sqlite3_reset(items);
    }
    sqlite3_finalize(items);
    sqlite3_finalize(copyItem);
    sqlite3_finalize(copyAttachments);
    return copied;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterMessageStoreService();
    QStringList args = QCoreApplication::arguments();
    int nItems = 200000;
    if (args.size() > 2 && args[1] == QLatin1String("--items")) {
        nItems = args[2].toInt();
        args.remove(1, 2);
    }
    QTemporaryDir temporary;
    const QString folder = args.size() > 1 ? args[1] : temporary.path();
    qputenv("VELMORA_TESSARINE_CONFIG_DIR", QFile::encodeName(folder + QStringLiteral("/config")));
    // The run's only box is its completion message, answered at once.
    theApp.ReplacePrompts(std::make_unique<UnattendedPrompts>());
    theApp.SetProgramFolder(folder);
    theApp.CreateLogFile(nullptr);
    SetRunPauseScale(0.0);

    const QString source = folder + QStringLiteral("/bench.pst");
    if (!QFile::exists(source)) {
        SampleStoreOptions options;
        options.items = nItems;
        options.seed = 7;
        options.duplicateShare = 0.3;
        options.displayName = kDisplayName;
        QString error;
        SampleStoreSummary summary;
        if (!WriteSampleStore(source, options, &error, &summary)) {
            std::fprintf(stderr, "cannot build the store: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("store: %d items, %d planted duplicates, %d folders\n", summary.items,
                    summary.duplicates, summary.folders);
    }

    const QString runOutput = folder + QStringLiteral("/run-out/");
    QDir().mkpath(runOutput);
    QFile::remove(runOutput + QStringLiteral("bench.pst"));
    const RunFigures run = RunThroughPage(source, runOutput);

    const QString floorOutput = folder + QStringLiteral("/floor.pst");
    QFile::remove(floorOutput);
    SampleStore skeleton = MailClientSkeleton(kDisplayName);
    if (!WriteStore(floorOutput, skeleton)) {
        std::fprintf(stderr, "cannot make the floor's output store\n");
        return 1;
    }
    QElapsedTimer floorClock;
    floorClock.start();
    const qint64 floorCopied = FloorCopy(source, floorOutput);
    const double floorSeconds = floorClock.nsecsElapsed() / 1e9;

    std::printf("run through the page: %.2f s, %.0f items/s, %lld items copied\n", run.seconds,
                nItems / run.seconds, static_cast<long long>(run.savedLines));
    std::printf("floor on SQLite:      %.2f s, %.0f items/s, %lld items copied\n", floorSeconds,
                nItems / floorSeconds, static_cast<long long>(floorCopied));
    std::printf("ratio run / floor:    %.2f (target at most 1.2)\n", run.seconds / floorSeconds);
    std::printf("peak RSS of the run:  %.1f MB, with %lld seen keys (target at most 200 MB at "
                "1,000,000 items)\n",
                run.peakRssKb / 1024.0, static_cast<long long>(run.seenKeys));
    std::printf("worst lateness of a 10 ms timer on the UI thread: %.1f ms (target under 200)\n",
                run.worstLatenessMs);
    theApp.CloseLogFile();
    return 0;
}
