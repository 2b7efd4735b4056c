// Help on a desktop set up as scripts/setup sets it up (the desktop's opener and a viewer for
// compiled help), under the X server and window manager that scripts/test starts: the help
// file opens in a window of another program.

#include "tests/e2e/e2e_wizard_fixture.h"
#include "tests/x11/x_desktop.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <csignal>
#include <unistd.h>

namespace e2e {
namespace {

using x_desktop::RunTool;

// The windows that the window manager manages, by id.
QList<qulonglong> ManagedWindows() {
    const auto output = RunTool(QStringLiteral("xprop"),
                                {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST")});
    QList<qulonglong> ids;
    const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
    for (const auto& match : id.globalMatch(QString::fromLatin1(output.value_or(QByteArray())))) {
        ids.append(match.captured().toULongLong(nullptr, 16));
    }
    return ids;
}

// The process that owns a window, as the window says (0 when it does not say).
pid_t WindowProcess(qulonglong window) {
    const auto output =
        RunTool(QStringLiteral("xprop"),
                {QStringLiteral("-id"), QString::number(window), QStringLiteral("_NET_WM_PID")});
    const QRegularExpression pid(QStringLiteral("=\\s*(\\d+)"));
    return pid.match(QString::fromLatin1(output.value_or(QByteArray()))).captured(1).toInt();
}

// The program's boxes are noted, not shown; what the desktop opens, it opens for real.
class HelpOnDesktop : public WizardTest {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != u"xcb") {
            GTEST_SKIP() << "needs the X server with a window manager that scripts/test starts";
        }
        WizardTest::SetUp();
        m_prompts->OpenForReal();
    }
};

TEST_F(HelpOnDesktop, HelpOpensTheHelpFileInAViewerWindow) {
    const QString built = QStringLiteral(VT_BUILT_HELP_FILE);
    if (!QFileInfo::exists(built)) {
        GTEST_SKIP() << "the help file was not built (scripts/setup installs its compiler)";
    }
    OpenFirstPage();
    ASSERT_TRUE(QFile::copy(built, theApp.GetProgramFolder() + "/Velmora Tessarine.chm"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_first.get()));
    const QList<qulonglong> before = ManagedWindows();

    auto* help = m_first->GetDlgItem<QPushButton>(IDC_HELP_BUTTON);
    help->menu()->actions().at(0)->trigger(); // "Help"

    // A window of another program comes up.
    ScriptedPrompts* prompts = &*m_prompts;
    pid_t viewer = 0;
    WaitUntil(
        [&] {
            if (!prompts->Texts().isEmpty()) {
                return true; // told that it cannot be opened: no window will come
            }
            for (const qulonglong window : ManagedWindows()) {
                const pid_t owner = before.contains(window) ? 0 : WindowProcess(window);
                if (owner > 0 && owner != getpid()) {
                    viewer = owner;
                    return true;
                }
            }
            return false;
        },
        30000);
    EXPECT_GT(viewer, 0) << "no viewer window; boxes: "
                         << prompts->Texts().join(u" | ").toStdString();
    EXPECT_TRUE(prompts->Texts().isEmpty()) << prompts->Texts().join(u" | ").toStdString();

    // The viewer this test made goes, killed, and with it the opener that waited for it. A
    // viewer that ended, in whatever way, is no failure to open the file.
    if (viewer > 0) {
        ::kill(viewer, SIGKILL);
    }
    EXPECT_TRUE(WaitUntil([] { return qApp->findChildren<QProcess*>().isEmpty(); }, 10000));
    EXPECT_TRUE(prompts->Texts().isEmpty()) << prompts->Texts().join(u" | ").toStdString();
}

} // namespace
} // namespace e2e
