// The program in a process of its own, ended from outside in the middle of an in-place run.
// Killed, its log on disk still holds every line it wrote; ended by SIGTERM, it stops as after
// a confirmed Stop, completes its log and leaves its stores whole, every item in them once.

#include "tests/common/qstring_printer.h"
#include "tests/common/wait_until.h"
#include "tools/sample_store/sample_store.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

const QString kFolderIsProcessing = QStringLiteral(" folder is processing....");
const QString kCompleted = QStringLiteral("Tessarine process completed successfully.");

QByteArray Utf16Le(const QString& text) {
    QByteArray bytes;
    for (const QChar unit : text) {
        bytes.append(static_cast<char>(unit.unicode() & 0xFF));
        bytes.append(static_cast<char>(unit.unicode() >> 8));
    }
    return bytes;
}

// Every value of every item, one text per item, sorted: equal lists mean that every item is
// in the store exactly as often as before.
QStringList ItemValues(const SampleFolder& folder) {
    QStringList values;
    for (const SampleItem& item : folder.items) {
        values << QStringList{item.messageClass,
                              item.subject,
                              item.body,
                              item.senderEmail,
                              item.senderName,
                              item.receiverNames,
                              QString::number(item.receivedTime, 'g', 17)}
                      .join(QChar(0x1F));
    }
    for (const SampleFolder& sub : folder.subFolders) {
        values << ItemValues(sub);
    }
    return values;
}

QStringList SortedItemValues(const SampleStore& store) {
    QStringList values = ItemValues(store.top);
    std::sort(values.begin(), values.end());
    return values;
}

// The full paths of the folders that got a "Dups" sub-folder with items: the run was inside
// each of them.
void FoldersWithDups(const SampleFolder& folder, const QString& path, QStringList& paths) {
    for (const SampleFolder& sub : folder.subFolders) {
        if (sub.name == QStringLiteral("Dups") && !sub.items.empty()) {
            paths << path;
        }
        FoldersWithDups(sub, path + QLatin1Char('\\') + sub.name, paths);
    }
}

QString IntegrityCheck(const QString& path) {
    sqlite3* db = nullptr;
    QString answer;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            answer =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return answer;
}

class EndedRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath("program")));
        for (const quint32 seed : {1u, 2u}) {
            SampleStoreOptions options;
            options.seed = seed;
            options.items = 20000; // a run of a few seconds: long enough to be ended midway
            options.duplicateShare = 0.3;
            const QString path = m_dir.filePath(QStringLiteral("store%1.pst").arg(seed));
            QString error;
            ASSERT_TRUE(WriteSampleStore(path, options, &error)) << error.toStdString();
            const std::optional<SampleStore> store = ReadStoreSnapshot(path, &error);
            ASSERT_TRUE(store) << error.toStdString();
            m_stores << path;
            m_nFolders += static_cast<int>(SampleFolderPaths(*store).size());
            m_itemsBefore << SortedItemValues(*store);
        }
    }

    void StartChild(const QStringList& options = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("VELMORA_TESSARINE_CONFIG_DIR", m_dir.filePath("config"));
        m_child.setProcessEnvironment(environment);
        m_child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_child.start(QStringLiteral(VT_RUN_CHILD),
                      options + QStringList{m_dir.filePath("program")} + m_stores);
        ASSERT_TRUE(m_child.waitForStarted());
    }

    // The log's bytes; empty while there is none.
    QByteArray LogBytes() const {
        const QStringList logs = QDir(m_dir.filePath("program")).entryList({"log_*.txt"});
        if (logs.size() != 1) {
            return {};
        }
        QFile file(m_dir.filePath("program/" + logs.first()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The log's lines after its header (a last line cut short by a kill included).
    QStringList LogLines() const {
        const QByteArray header =
            QByteArray("\xFF\xFE", 2) + Utf16Le(QString(149, QLatin1Char('*')) + "\r\n\r\n");
        const QByteArray bytes = LogBytes();
        if (!bytes.startsWith(header)) {
            return {};
        }
        const QByteArray body = bytes.mid(header.size());
        QStringList lines =
            QString::fromUtf16(reinterpret_cast<const char16_t*>(body.constData()), body.size() / 2)
                .split(QStringLiteral("\r\n"));
        if (lines.last().isEmpty()) {
            lines.removeLast();
        }
        return lines;
    }

    QStringList LoggedFolders() const {
        QStringList folders;
        for (const QString& line : LogLines()) {
            if (line.endsWith(kFolderIsProcessing)) {
                folders << line.chopped(kFolderIsProcessing.size());
            }
        }
        return folders;
    }

    // Waits until the running child has logged `count` folder lines.
    void WaitForLoggedFolders(int count) {
        ASSERT_TRUE(WaitUntil(
            [&] {
                return LoggedFolders().size() >= count || m_child.state() == QProcess::NotRunning;
            },
            60000));
        ASSERT_EQ(m_child.state(), QProcess::Running) << "the run ended before it was ended";
    }

    // Sends `signal` to the running child: it ends by itself, its log complete, the run
    // stopped as after a confirmed Stop.
    void ExpectEndsInOrderOn(int signal) {
        ASSERT_EQ(::kill(static_cast<pid_t>(m_child.processId()), signal), 0);
        ASSERT_TRUE(m_child.waitForFinished(60000));
        EXPECT_EQ(m_child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(m_child.exitCode(), 0);

        const QStringList lines = LogLines();
        ASSERT_FALSE(lines.isEmpty()) << "the header is not whole";
        EXPECT_EQ(lines.last(), kCompleted);
        // The folder it was in got its closing line, and the run ended without another folder.
        const QStringList logged = LoggedFolders();
        ASSERT_FALSE(logged.isEmpty());
        EXPECT_LT(logged.size(), m_nFolders) << "the run ended before the signal";
        const QStringList afterLastFolder =
            lines.mid(lines.lastIndexOf(logged.last() + kFolderIsProcessing));
        EXPECT_EQ(
            afterLastFolder.filter(QStringLiteral("Number of duplicate items found: ")).size(), 1);
        ExpectStoresWholeAndLogged();
    }

    // Every store passes SQLite's check and holds each item as often as before; every folder
    // the run was inside has its line in the log.
    void ExpectStoresWholeAndLogged() {
        const QStringList logged = LoggedFolders();
        for (int i = 0; i < m_stores.size(); ++i) {
            SCOPED_TRACE(m_stores[i].toStdString());
            EXPECT_EQ(IntegrityCheck(m_stores[i]), "ok");
            QString error;
            const std::optional<SampleStore> after = ReadStoreSnapshot(m_stores[i], &error);
            ASSERT_TRUE(after) << error.toStdString();
            EXPECT_EQ(SortedItemValues(*after), m_itemsBefore[i]);
            QStringList entered;
            FoldersWithDups(after->top, QStringLiteral("\\\\") + after->displayName, entered);
            for (const QString& folder : entered) {
                EXPECT_TRUE(logged.contains(folder)) << folder.toStdString();
            }
        }
    }

    QTemporaryDir m_dir;
    QStringList m_stores;
    QList<QStringList> m_itemsBefore;
    int m_nFolders = 0; // in all the stores
    QProcess m_child;
};

TEST_F(EndedRun, KilledItsLogHoldsEveryLineItWrote) {
    StartChild();
    WaitForLoggedFolders(3);
    m_child.kill();
    ASSERT_TRUE(m_child.waitForFinished(10000));

    const QStringList lines = LogLines();
    ASSERT_FALSE(lines.isEmpty()) << "the header is not whole";
    EXPECT_EQ(lines.first(), QStringLiteral(" Selection summary to continue the process:"));
    EXPECT_GE(LoggedFolders().size(), 3);
    EXPECT_NE(lines.last(), kCompleted) << "the run ended before the kill";
    ExpectStoresWholeAndLogged();
}

TEST_F(EndedRun, TerminatedItStopsAfterItsItemAndEndsInOrder) {
    StartChild();
    WaitForLoggedFolders(3);
    ExpectEndsInOrderOn(SIGTERM);
}

TEST_F(EndedRun, HungUpWhileAskingItClosesTheQuestionAndEndsInOrder) {
    StartChild({QStringLiteral("--ask-stop")});
    ASSERT_TRUE(
        WaitUntil([&] { return m_child.readAllStandardOutput().contains("asking"); }, 60000));
    WaitForLoggedFolders(3);
    ExpectEndsInOrderOn(SIGHUP);
}

} // namespace
