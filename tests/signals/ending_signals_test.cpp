// The program in a process of its own, ended from outside in the middle of an in-place run.
// Killed, its log on disk still holds every line it wrote; ended by SIGTERM, it stops as after
// a confirmed Stop, completes its log and leaves its stores whole, every item in them once.
// Another program that replaces or removes a store file in the middle of a run gets its file
// back exactly as it left it; a new-store run killed midway, its half-made output deleted, is
// followed by a run that makes a whole output.

#include "tests/common/qstring_printer.h"
#include "tests/common/store_file_sql.h"
#include "tests/common/wait_until.h"
#include "tools/sample_store/sample_store.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>

namespace {

const QString kFolderIsProcessing = QStringLiteral(" folder is processing....");
const QString kCompleted = QStringLiteral("Tessarine process completed successfully.");
const QString kCompletedWithErrors = QStringLiteral("Tessarine process completed with errors.");
const QString kStopped = QStringLiteral("Tessarine process was stopped before it completed.");
const QString kReplaced =
    QStringLiteral("The store file was replaced or removed by another program.");

QByteArray Utf16Le(const QString& text) {
    QByteArray bytes;
    for (const QChar unit : text) {
        bytes.append(static_cast<char>(unit.unicode() & 0xFF));
        bytes.append(static_cast<char>(unit.unicode() >> 8));
    }
    return bytes;
}

// Every value of an item, in one text.
QString ItemValue(const SampleItem& item) {
    return QStringList{item.messageClass,
                       item.subject,
                       item.body,
                       item.senderEmail,
                       item.senderName,
                       item.receiverNames,
                       QString::number(item.receivedTime, 'g', 17)}
        .join(QChar(0x1F));
}

// Every value of every item, one text per item, sorted: equal lists mean that every item is
// in the store exactly as often as before.
QStringList ItemValues(const SampleFolder& folder) {
    QStringList values;
    for (const SampleItem& item : folder.items) {
        values << ItemValue(item);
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

// Every folder of a store by its full path as the log names it.
void FoldersByPath(const SampleFolder& folder, const QString& path,
                   std::map<QString, const SampleFolder*>& folders) {
    folders[path] = &folder;
    for (const SampleFolder& sub : folder.subFolders) {
        FoldersByPath(sub, path + QLatin1Char('\\') + sub.name, folders);
    }
}

// The values of the items that a new-store run's log names as saved, read from the sources,
// sorted.
QStringList SavedItemValues(const QStringList& lines, const QList<SampleStore>& sources) {
    std::map<QString, const SampleFolder*> folders;
    for (const SampleStore& source : sources) {
        FoldersByPath(source.top, QStringLiteral("\\\\") + source.displayName, folders);
    }
    static const QRegularExpression saving(QStringLiteral("^Saving email:  \\[(\\d+)/\\d+\\]$"));
    const SampleFolder* folder = nullptr;
    QStringList values;
    for (const QString& line : lines) {
        if (line.endsWith(kFolderIsProcessing)) {
            const auto found = folders.find(line.chopped(kFolderIsProcessing.size()));
            folder = found != folders.end() ? found->second : nullptr;
        }
        const QRegularExpressionMatch saved = saving.match(line);
        if (saved.hasMatch()) {
            const qsizetype nIndex = saved.captured(1).toInt() - 1;
            values << (folder != nullptr && nIndex < static_cast<qsizetype>(folder->items.size())
                           ? ItemValue(folder->items[nIndex])
                           : QStringLiteral("<no such item> ") + line);
        }
    }
    std::sort(values.begin(), values.end());
    return values;
}

QByteArray ContentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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
        EXPECT_EQ(lines.last(), kStopped);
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
            EXPECT_EQ(IntegrityCheckOf(m_stores[i]), "ok");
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

    // Waits until the run has logged its ending line, then closes the box that says the same
    // as the program is closed from outside.
    void WaitForRunEnd() {
        ASSERT_TRUE(WaitUntil(
            [&] {
                const QStringList lines = LogLines();
                return (!lines.isEmpty() &&
                        (lines.last() == kCompleted || lines.last() == kCompletedWithErrors)) ||
                       m_child.state() == QProcess::NotRunning;
            },
            120000));
        ASSERT_EQ(m_child.state(), QProcess::Running);
        ASSERT_EQ(::kill(static_cast<pid_t>(m_child.processId()), SIGTERM), 0);
        ASSERT_TRUE(m_child.waitForFinished(60000));
        EXPECT_EQ(m_child.exitStatus(), QProcess::NormalExit);
    }

    // The files at and beside the path of a store: its -wal, -shm or journal.
    QStringList FilesNamedAfter(const QString& path) const {
        return QDir(QFileInfo(path).path())
            .entryList({QFileInfo(path).fileName() + QLatin1Char('*')}, QDir::Files | QDir::Hidden);
    }

    // While the run is inside the first store, another program moves an intact copy of the file
    // over it (a restore, a sync client), or removes it. The run's changes to it fail from then
    // on and the run ends with errors; the path holds the copy byte for byte, whole, with
    // nothing beside it, or nothing at all; the second store is done as usual.
    void ExpectTheOtherProgramsFileKept(bool bReplace) {
        const QString strFirst = m_stores.first();
        const QString strCopy = m_dir.filePath(QStringLiteral("copy.pst"));
        ASSERT_TRUE(QFile::copy(strFirst, strCopy));
        const QByteArray copy = ContentOf(strCopy);
        StartChild();
        WaitForLoggedFolders(3);
        ASSERT_TRUE(LoggedFolders().last().startsWith(QStringLiteral("\\\\store1\\")));
        if (bReplace) {
            ASSERT_EQ(std::rename(QFile::encodeName(strCopy).constData(),
                                  QFile::encodeName(strFirst).constData()),
                      0);
        } else {
            ASSERT_TRUE(QFile::remove(strFirst));
        }
        WaitForRunEnd();

        const QStringList lines = LogLines();
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.last(), kCompletedWithErrors);
        EXPECT_FALSE(lines.filter(kReplaced).isEmpty());
        if (bReplace) {
            EXPECT_EQ(FilesNamedAfter(strFirst), QStringList{QFileInfo(strFirst).fileName()});
            EXPECT_TRUE(ContentOf(strFirst) == copy) << "the copy was changed";
            EXPECT_EQ(IntegrityCheckOf(strFirst), "ok");
        } else {
            EXPECT_EQ(FilesNamedAfter(strFirst), QStringList{});
        }
        EXPECT_EQ(IntegrityCheckOf(m_stores.last()), "ok");
        const std::optional<SampleStore> second = ReadStoreSnapshot(m_stores.last());
        ASSERT_TRUE(second);
        EXPECT_EQ(SortedItemValues(*second), m_itemsBefore.last());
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

// A new-store run ended by SIGTERM while it saves: the run says that it stopped, and the
// folder it was in counts the repeats it met before it stopped: at least those among the
// items up to the last one it saved.
TEST_F(EndedRun, TerminatedNewStoreRunSaysItStoppedAndCountsTheRepeatsSoFar) {
    const QString strOut = m_dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(strOut));
    StartChild({QStringLiteral("--new-store"), strOut});
    ASSERT_TRUE(WaitUntil(
        [&] {
            return LogLines().filter(QStringLiteral("Saving email: ")).size() >= 2000 ||
                   m_child.state() == QProcess::NotRunning;
        },
        60000));
    ASSERT_EQ(m_child.state(), QProcess::Running) << "the run ended before it was ended";
    ASSERT_EQ(::kill(static_cast<pid_t>(m_child.processId()), SIGTERM), 0);
    ASSERT_TRUE(m_child.waitForFinished(60000));

    const QStringList lines = LogLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last(), kStopped);
    const QString lastFolder = LoggedFolders().last() + kFolderIsProcessing;
    const QStringList inFolder = lines.mid(lines.lastIndexOf(lastFolder));
    static const QRegularExpression saving(QStringLiteral("^Saving email:  \\[(\\d+)/\\d+\\]$"));
    int nSaved = 0;
    int nLastSaved = 0;
    for (const QString& line : inFolder) {
        const QRegularExpressionMatch saved = saving.match(line);
        if (saved.hasMatch()) {
            ++nSaved;
            nLastSaved = saved.captured(1).toInt();
        }
    }
    const QStringList closing =
        inFolder.filter(QStringLiteral("Number of duplicate items found: "));
    ASSERT_EQ(closing.size(), 1);
    EXPECT_GE(closing.first().section(QLatin1Char(' '), -1).toInt(), nLastSaved - nSaved);
}

TEST_F(EndedRun, StoreReplacedMidRunKeepsTheNewFileAsItWasMovedIn) {
    ExpectTheOtherProgramsFileKept(true);
}

TEST_F(EndedRun, StoreRemovedMidRunLeavesNothingAtItsPath) {
    ExpectTheOtherProgramsFileKept(false);
}

// A new-store run is killed while it saves into its output; the user deletes the half-made
// output file, whose -wal and -shm stay, and runs again: the new output is whole and holds
// exactly the items the run says it saved.
TEST_F(EndedRun, NewStoreRunAfterAKilledOneWhoseOutputWasDeletedMakesAWholeStore) {
    const QString strOut = m_dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(strOut));
    const QString strOutput = strOut + QStringLiteral("/store1.pst");
    StartChild({QStringLiteral("--new-store"), strOut});
    ASSERT_TRUE(WaitUntil(
        [&] {
            return LogLines().filter(QStringLiteral("Saving email: ")).size() >= 200 ||
                   m_child.state() == QProcess::NotRunning;
        },
        60000));
    m_child.kill();
    ASSERT_TRUE(m_child.waitForFinished(10000));
    ASSERT_TRUE(QFileInfo::exists(strOutput + QStringLiteral("-wal")));
    ASSERT_TRUE(QFile::remove(strOutput));
    for (const QString& log : QDir(m_dir.filePath("program")).entryList({"log_*.txt"})) {
        ASSERT_TRUE(QFile::remove(m_dir.filePath("program/" + log)));
    }

    StartChild({QStringLiteral("--new-store"), strOut});
    WaitForRunEnd();
    const QStringList lines = LogLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last(), kCompleted);
    QList<SampleStore> sources;
    QStringList outputValues;
    for (const QString& source : m_stores) {
        const QString output = strOut + QLatin1Char('/') + QFileInfo(source).fileName();
        SCOPED_TRACE(output.toStdString());
        EXPECT_EQ(IntegrityCheckOf(output), "ok");
        const std::optional<SampleStore> made = ReadStoreSnapshot(output);
        ASSERT_TRUE(made);
        outputValues << ItemValues(made->top);
        sources << *ReadStoreSnapshot(source);
    }
    std::sort(outputValues.begin(), outputValues.end());
    const QStringList saved = SavedItemValues(lines, sources);
    EXPECT_GT(saved.size(), 0);
    EXPECT_TRUE(saved == outputValues)
        << saved.size() << " saved, " << outputValues.size() << " in the output stores";
}

} // namespace
