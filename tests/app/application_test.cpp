// The application object: log file, file sizes, single instance and the start-up refusal.

#include "app/pages/velmora_select_file_dlg1.h"
#include "app/single_instance_guard.h"
#include "app/tessarine_app.h"
#include "tests/common/app_test_environment.h"
#include "tests/common/qstring_printer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <cstddef>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Builds the bytes the log file should hold: each UTF-16 unit as its low byte then its high byte,
// with no byte-order mark; 'A' (0x0041) gives 41 00.
QByteArray Utf16LeBytes(const QString& text) {
    QByteArray bytes;
    for (const QChar unit : text) {
        bytes.append(char(unit.unicode() & 0xFF));
        bytes.append(char(unit.unicode() >> 8));
    }
    return bytes;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test fixes the clock, so the log's name is known in advance: LogPath() is what the fixed
// time gives, day, month and hour written without leading zeros.
class LogFile : public ::testing::Test {
protected:
    void SetUp() override {
        theApp.SetClock([] { return QDateTime(QDate(2024, 3, 7), QTime(9, 5, 2)); });
    }
    QString LogPath() const { return env.ProgramFolder() + "/log_7-3-2024-9-5-2.txt"; }

    AppTestEnvironment env;
};

} // namespace

// The expected file: the mark FF FE, a header of 149 asterisks and two line ends, then each
// written line with CRLF added; an empty line still leaves its CRLF.
TEST_F(LogFile, NameHeaderAndLinesAreExactBytes) {
    ASSERT_TRUE(theApp.CreateLogFile(nullptr));
    theApp.WriteLogLine("C:/data/a.pst pst file is selected.");
    theApp.WriteLogLine(QString::fromUtf8("Ünïcode ✓ line"));
    theApp.WriteLogLine(QString());
    theApp.CloseLogFile();

    QByteArray expected("\xFF\xFE", 2);
    expected += Utf16LeBytes(QString(149, '*') + "\r\n" + "\r\n");
    // 2 bytes of mark plus (149 + 2 + 2) units of 2 bytes each: 2 + 306 = 308, the size of a log
    // holding only its header.
    EXPECT_EQ(expected.size(), 308);
    expected += Utf16LeBytes("C:/data/a.pst pst file is selected.\r\n");
    expected += Utf16LeBytes(QString::fromUtf8("Ünïcode ✓ line\r\n"));
    expected += Utf16LeBytes("\r\n");
    EXPECT_EQ(ReadAll(LogPath()), expected);
    EXPECT_TRUE(env.prompts->Texts().isEmpty());
}

// The fixed clock gives both starts the same name, so the second create must truncate the file to
// its 308-byte header rather than append or make another file.
TEST_F(LogFile, AStartInTheSameSecondTruncatesTheEarlierLog) {
    ASSERT_TRUE(theApp.CreateLogFile(nullptr));
    for (int i = 0; i < 50; ++i) {
        theApp.WriteLogLine("an earlier run's line");
    }
    theApp.CloseLogFile();
    ASSERT_GT(ReadAll(LogPath()).size(), 308);

    ASSERT_TRUE(theApp.CreateLogFile(nullptr));
    theApp.CloseLogFile();
    EXPECT_EQ(ReadAll(LogPath()).size(), 308);
    EXPECT_EQ(QDir(env.ProgramFolder()).entryList({"log_*"}).size(), 1);
}

// flock locks belong to the open file description, so a second open() in this same process
// conflicts with the log's lock just as another process would.
TEST_F(LogFile, IsHeldExclusivelyAndAHeldLogIsNeverEmptied) {
    ASSERT_TRUE(theApp.CreateLogFile(nullptr));
    theApp.WriteLogLine("kept");
    // Another opener that respects advisory locks cannot take the file.
    const int other = ::open(QFile::encodeName(LogPath()).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);
    theApp.CloseLogFile();

    // While another process holds the file, creating it again fails and leaves it whole.
    const int holder = ::open(QFile::encodeName(LogPath()).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    const QByteArray before = ReadAll(LogPath());
    EXPECT_FALSE(theApp.CreateLogFile(nullptr));
    EXPECT_EQ(ReadAll(LogPath()), before);
    EXPECT_EQ(env.prompts->Texts(), QStringList{"Log File Cannot be created"});
    ::close(holder);
}

TEST_F(LogFile, AnUnusableFolderGivesTheMessageAndLinesAreDropped) {
    // A regular file where the folder should be: no user, root included, can create in it.
    QFile blocker(env.ProgramFolder() + "/not-a-folder");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    theApp.SetProgramFolder(blocker.fileName());

    QWidget owner;
    EXPECT_FALSE(theApp.CreateLogFile(&owner));
    const QList<PromptRecord> records = env.prompts->Records();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].text, "Log File Cannot be created");
    EXPECT_EQ(records[0].caption, "Velmora Tessarine");
    EXPECT_EQ(records[0].icon, PromptIcon::Information);
    EXPECT_EQ(records[0].owner, &owner);

    theApp.WriteLogLine("dropped"); // no log: nothing happens
    EXPECT_FALSE(theApp.m_fileLog.isOpen());
}

// An empty text stands for both a missing file and an empty path; otherwise the text is the exact
// byte count.
TEST(FileSizeText, MissingEmptyFolderAndLargeFiles) {
    QTemporaryDir dir;
    EXPECT_EQ(CTessarineApp::GetFileSizeText(dir.path() + "/missing.pst"), "");
    EXPECT_EQ(CTessarineApp::GetFileSizeText(""), "");

    QFile large(dir.path() + "/large.pst");
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    // 5 × 2^30 + 7 = 5368709127, which a 32-bit count would wrap, so the exact text proves the
    // size is kept whole.
    const qint64 size = (qint64{5} << 30) + 7; // above 4 GiB, sparse
    ASSERT_TRUE(large.resize(size));
    large.close();
    EXPECT_EQ(CTessarineApp::GetFileSizeText(large.fileName()), QString::number(size));
}

// Two guards with one name clash even within one process: the second reports the name taken and
// keeps no socket (-1), and once the first leaves scope the name is free again.
TEST(SingleInstance, ASecondGuardIsRefusedUntilTheFirstEnds) {
    const char* name = "velmora-tessarine-test-guard-a";
    {
        CSingleInstanceGuard first(name);
        EXPECT_FALSE(first.IsAlreadyRunning());
        CSingleInstanceGuard second(name);
        EXPECT_TRUE(second.IsAlreadyRunning());
        EXPECT_EQ(second.m_hMutex, -1);
    }
    CSingleInstanceGuard again(name);
    EXPECT_FALSE(again.IsAlreadyRunning());
}

// The child takes the guard and reports 'y' through the pipe, so the parent checks only once the
// lock exists; SIGKILL runs no destructors, so the final check shows the lock ends with the
// process itself.
TEST(SingleInstance, AKilledHolderLeavesNoStaleLock) {
    const char* name = "velmora-tessarine-test-guard-b";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CSingleInstanceGuard holder(name);
        const char state = holder.IsAlreadyRunning() ? 'n' : 'y';
        (void)!::write(ready[1], &state, 1);
        ::pause();
        ::_exit(0);
    }
    char state = 0;
    ASSERT_EQ(::read(ready[0], &state, 1), 1);
    EXPECT_EQ(state, 'y');
    EXPECT_TRUE(CSingleInstanceGuard(name).IsAlreadyRunning());

    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_FALSE(CSingleInstanceGuard(name).IsAlreadyRunning());
}

// The abstract socket name that a guard holds, without the leading zero byte.
std::string HeldLockName(const CSingleInstanceGuard& guard) {
    sockaddr_un address{};
    socklen_t size = sizeof(address);
    // An empty name stands for a guard without a socket or one whose address cannot be read.
    if (guard.m_hMutex < 0 ||
        ::getsockname(guard.m_hMutex, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return {};
    // The reported size covers the leading zero byte and then the name: a 10-byte name gives
    // length 11, read from sun_path + 1; a length of 0 or 1 yields empty.
    const std::size_t length = size - offsetof(sockaddr_un, sun_path);
    return length > 1 ? std::string(address.sun_path + 1, length - 1) : std::string();
}

// The test program's global guard must hold a name other than the default, so a running copy of
// the program and the tests never refuse each other.
TEST(SingleInstance, TestProgramsHoldALockOfTheirOwnNotTheUsers) {
    const std::string name = HeldLockName(g_instanceGuard);
    EXPECT_FALSE(name.empty());
    EXPECT_NE(name, CSingleInstanceGuard::kDefaultName);
    EXPECT_FALSE(g_instanceGuard.IsAlreadyRunning());
    // A guard holds exactly the name it is given.
    const char* ownName = "velmora-tessarine-test-guard-c";
    EXPECT_EQ(HeldLockName(CSingleInstanceGuard(ownName)), ownName);
}

TEST(Startup, ASecondInstanceIsRefusedWithoutPageOrLog) {
    AppTestEnvironment env;
    // Forcing the guard's last error to already-exists drives InitInstance down its refusal path;
    // the real value goes back at once, before any later test reads the global guard.
    const int saved = g_instanceGuard.m_dwLastError;
    g_instanceGuard.m_dwLastError = CSingleInstanceGuard::kErrorAlreadyExists;
    EXPECT_EQ(theApp.InitInstance(), FALSE);
    g_instanceGuard.m_dwLastError = saved;

    const QList<PromptRecord> records = env.prompts->Records();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].text, "Another instance of application is already running");
    EXPECT_EQ(records[0].caption, "Velmora Tessarine");
    EXPECT_EQ(records[0].icon, PromptIcon::Information);
    EXPECT_EQ(records[0].owner, nullptr);
    EXPECT_TRUE(QDir(env.ProgramFolder()).entryList({"log_*"}).isEmpty());
    const QWidgetList windows = QApplication::topLevelWidgets();
    EXPECT_TRUE(std::none_of(windows.begin(), windows.end(), [](QWidget* window) {
        return qobject_cast<CWizardPage*>(window) != nullptr;
    }));
}

TEST(Startup, TheFirstPageRunsUntilACloseIsConfirmed) {
    AppTestEnvironment env;
    theApp.SetQuitHandler({}); // the real end of the first page's loop
    env.prompts->QueueAnswer(PromptAnswer::Yes);
    bool firstPageShown = false;
    // The zero-delay timer fires once InitInstance's page loop is running: it presses Cancel on
    // the visible first page, and the queued Yes confirms the close, ending the loop.
    QTimer::singleShot(0, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* page = qobject_cast<CVelmoraSelectFileDlg1*>(window);
            if (page != nullptr && page->isVisible()) {
                firstPageShown = true;
                page->GetDlgItem<QPushButton>(IDCANCEL)->click();
            }
        }
    });
    EXPECT_EQ(theApp.InitInstance(), FALSE);
    EXPECT_TRUE(firstPageShown);
    EXPECT_EQ(env.prompts->Texts(), QStringList{"Do you want to close the application?"});
    EXPECT_EQ(env.prompts->OpenedUrls().size(), 1);
    EXPECT_EQ(QDir(env.ProgramFolder()).entryList({"log_*"}).size(), 1);
}

// Create() returns FALSE because no log can be made, yet the page still works: the multiple-file
// choice and Next set source mode 2 and make the list page.
TEST(Startup, AFirstPageWithoutLogStaysUsable) {
    AppTestEnvironment env;
    QFile blocker(env.ProgramFolder() + "/not-a-folder");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    theApp.SetProgramFolder(blocker.fileName());

    CVelmoraSelectFileDlg1 page;
    EXPECT_EQ(page.Create(), FALSE);
    page.show();
    ASSERT_EQ(env.prompts->Records().size(), 1);
    EXPECT_EQ(env.prompts->Records()[0].text, "Log File Cannot be created");
    EXPECT_EQ(env.prompts->Records()[0].owner, &page);

    page.m_radioMultiplePst->click();
    page.m_btnNext->click();
    EXPECT_EQ(theApp.m_nSourceMode, 2);
    EXPECT_NE(page.m_pListDlg, nullptr);
}
