// The desktop's opener with stand-ins for xdg-open and xdg-mime on the PATH: what counts as a
// failure to open, that the call never waits for the opener, and that the opener outlives the
// program that started it.

#include "app/desktop_opener.h"
#include "tests/common/qstring_printer.h"
#include "tests/common/wait_until.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>

namespace {

// The stand-in opener notes what it was given, waits for the test's word (a file "go"), notes
// that it got there and ends with the exit code it was made with.
QByteArray OpenerScript(const QString& dir, int nExitCode) {
    return QStringLiteral("#!/bin/sh\n"
                          "printf '%s\\n' \"$@\" > '%1/opened'\n"
                          "n=0\n"
                          "while [ ! -e '%1/go' ] && [ $n -lt 500 ]; do /bin/sleep 0.02; "
                          "n=$((n+1)); done\n"
                          ": > '%1/ended'\n"
                          "exit %2\n")
        .arg(dir)
        .arg(nExitCode)
        .toUtf8();
}

// The stand-in xdg-mime: a compiled-help type for any file, parameters and all, and the
// program it was made with (empty: none) for any type it is asked about, which it notes.
QByteArray MimeToolScript(const QString& dir, const QString& program) {
    return QStringLiteral("#!/bin/sh\n"
                          "case \"$2\" in\n"
                          "filetype) echo 'application/vnd.ms-htmlhelp; charset=binary' ;;\n"
                          "default) printf '%s\\n' \"$3\" >> '%1/asked'; echo '%2' ;;\n"
                          "esac\n")
        .arg(dir, program)
        .toUtf8();
}

bool IsAnyChildRunning() {
    const auto processes = qApp->findChildren<QProcess*>();
    return std::any_of(processes.begin(), processes.end(), [](const QProcess* process) {
        return process->state() != QProcess::NotRunning;
    });
}

class DesktopOpener : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("bin")));
        m_file = m_dir.filePath(QStringLiteral("Velmora Tessarine.chm"));
        QFile file(m_file);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        m_savedPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(m_dir.filePath(QStringLiteral("bin"))));
    }
    void TearDown() override {
        Go(); // no stand-in is left waiting
        qputenv("PATH", m_savedPath);
    }

    void InstallTool(const QString& name, const QByteArray& script) {
        QFile tool(m_dir.filePath(QStringLiteral("bin/") + name));
        ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
        tool.write(script);
        tool.close();
        tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void InstallOpener(int nExitCode) {
        InstallTool(QStringLiteral("xdg-open"), OpenerScript(m_dir.path(), nExitCode));
    }
    void InstallMimeTool(const QString& program) {
        InstallTool(QStringLiteral("xdg-mime"), MimeToolScript(m_dir.path(), program));
    }
    void Go() {
        QFile go(m_dir.filePath(QStringLiteral("go")));
        go.open(QIODevice::WriteOnly);
    }
    bool Noted(const QString& name) const { return QFile::exists(m_dir.filePath(name)); }
    QString ReadNote(const QString& name) const {
        QFile note(m_dir.filePath(name));
        return note.open(QIODevice::ReadOnly) ? QString::fromUtf8(note.readAll()) : QString();
    }

    QTemporaryDir m_dir;
    QString m_file;
    QByteArray m_savedPath;
};

struct VerdictCase {
    const char* name;
    std::optional<int> openerExitCode;     // none: no xdg-open on the PATH
    std::optional<QString> desktopProgram; // the program xdg-mime names; none: no xdg-mime
    std::optional<OpenFailure> expected;
};

void PrintTo(const VerdictCase& c, std::ostream* os) {
    *os << c.name;
}

class OpenerVerdict : public DesktopOpener, public ::testing::WithParamInterface<VerdictCase> {};

// Only an opener that ended unsuccessfully for a type that has no program is a failure; a
// missing opener is told apart. The call returns while the opener still runs, and the verdict
// comes later.
TEST_P(OpenerVerdict, FailsOnlyWhenNothingCanOpenTheFile) {
    const VerdictCase& c = GetParam();
    if (c.openerExitCode) {
        InstallOpener(*c.openerExitCode);
    }
    if (c.desktopProgram) {
        InstallMimeTool(*c.desktopProgram);
    }
    QList<OpenFailure> failures;
    OpenWithDesktop(QUrl::fromLocalFile(m_file),
                    [&failures](OpenFailure failure) { failures.append(failure); });
    EXPECT_TRUE(failures.isEmpty());
    if (c.openerExitCode) {
        ASSERT_TRUE(WaitUntil([this] { return Noted(QStringLiteral("opened")); }));
        EXPECT_FALSE(Noted(QStringLiteral("ended")));
        EXPECT_EQ(ReadNote(QStringLiteral("opened")), m_file + QLatin1Char('\n'));
        Go();
    }
    ASSERT_TRUE(
        WaitUntil([&] { return !IsAnyChildRunning() && (!c.expected || !failures.isEmpty()); }));
    QCoreApplication::processEvents();

    EXPECT_EQ(failures, c.expected ? QList<OpenFailure>{*c.expected} : QList<OpenFailure>{});
    if (c.openerExitCode.value_or(0) != 0 && c.desktopProgram) {
        EXPECT_EQ(ReadNote(QStringLiteral("asked")), "application/vnd.ms-htmlhelp\n");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OpenerVerdict,
    ::testing::Values(
        VerdictCase{"NoOpener", std::nullopt, QStringLiteral("xchm.desktop"),
                    OpenFailure::NoDesktopOpener},
        VerdictCase{"NoMethodForTheType", 3, QString(), OpenFailure::NoProgram},
        VerdictCase{"ActionFailedForATypeWithoutProgram", 4, QString(), OpenFailure::NoProgram},
        VerdictCase{"ViewerEndedUnsuccessfully", 4, QStringLiteral("xchm.desktop"), std::nullopt},
        VerdictCase{"ViewerEndedWell", 0, QString(), std::nullopt},
        VerdictCase{"NoWayToAskForAProgram", 4, std::nullopt, std::nullopt}),
    [](const ::testing::TestParamInfo<VerdictCase>& info) { return info.param.name; });

// Whether or not anyone waits for the verdict, the opener goes on when the program that
// started it ends (here: when every child process object of the program is destroyed, as at
// its end).
TEST_F(DesktopOpener, TheOpenerOutlivesTheProgramThatStartedIt) {
    InstallOpener(0);
    for (const bool bWatched : {false, true}) {
        SCOPED_TRACE(bWatched ? "watched" : "unwatched");
        QFile::remove(m_dir.filePath(QStringLiteral("go")));
        QFile::remove(m_dir.filePath(QStringLiteral("ended")));
        QFile::remove(m_dir.filePath(QStringLiteral("opened")));
        OpenWithDesktop(QUrl::fromLocalFile(m_file),
                        bWatched ? OpenFailed([](OpenFailure) {}) : OpenFailed());
        ASSERT_TRUE(WaitUntil([this] { return Noted(QStringLiteral("opened")); }));
        qDeleteAll(qApp->findChildren<QProcess*>());
        Go();
        EXPECT_TRUE(WaitUntil([this] { return Noted(QStringLiteral("ended")); }));
    }
}

} // namespace
