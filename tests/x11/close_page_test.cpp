// Close on a desktop set up as scripts/setup sets it up (the desktop's opener), under the X
// server that scripts/test starts: the program, closed by its user, ends at once, and the
// product page opens in the browser all the same. The browser is a stand-in that takes a
// moment to come up and notes what it was given; the desktop knows it as the program for web
// pages and as the user's browser.

#include "app/tessarine_app.h"
#include "tests/common/qstring_printer.h"
#include "tests/common/wait_until.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

bool WriteFile(const QString& path, const QByteArray& contents) {
    QFile file(path);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !file.open(QIODevice::WriteOnly)) {
        return false;
    }
    return file.write(contents) == contents.size();
}

QString ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(CloseOnDesktop, CloseOpensTheProductPageAfterTheProgramHasEnded) {
    if (QGuiApplication::platformName() != u"xcb") {
        GTEST_SKIP() << "needs the X server with a window manager that scripts/test starts";
    }
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty()) {
        GTEST_SKIP() << "needs the desktop's opener (scripts/setup installs xdg-utils)";
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString programFolder = dir.filePath(QStringLiteral("program"));
    const QString browser = dir.filePath(QStringLiteral("browser"));
    const QString opened = dir.filePath(QStringLiteral("opened"));
    ASSERT_TRUE(WriteFile(programFolder + QStringLiteral("/velmora-tessarine.html"),
                          "<!DOCTYPE html>\n<html><head><title>Velmora Tessarine</title></head>"
                          "<body><h1>Velmora Tessarine</h1></body></html>\n"));
    ASSERT_TRUE(WriteFile(browser, QStringLiteral("#!/bin/sh\n/bin/sleep 0.3\n"
                                                  "printf '%s\\n' \"$@\" >> '%1'\n")
                                       .arg(opened)
                                       .toUtf8()));
    QFile::setPermissions(browser, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(WriteFile(dir.filePath(QStringLiteral("data/applications/vt-browser.desktop")),
                          QStringLiteral("[Desktop Entry]\nType=Application\nName=Browser\n"
                                         "Exec=%1 %u\nMimeType=text/html;\n")
                              .arg(browser)
                              .toUtf8()));
    ASSERT_TRUE(WriteFile(dir.filePath(QStringLiteral("config/mimeapps.list")),
                          "[Default Applications]\ntext/html=vt-browser.desktop\n"));

    // A plain desktop: no desktop environment of its own that the opener would hand over to.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                             "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID"}) {
        environment.remove(QString::fromLatin1(name));
    }
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("BROWSER"), browser);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(VT_CLOSE_CHILD), {programFolder});
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);

    // The page the program opens on Close, as the opener hands it to the browser.
    const QString previousFolder = theApp.GetProgramFolder();
    theApp.SetProgramFolder(programFolder);
    const QUrl page = theApp.GetProductPageUrl();
    theApp.SetProgramFolder(previousFolder);
    EXPECT_TRUE(WaitUntil([&] { return QFile::exists(opened); }, 20000))
        << "the browser was not started";
    EXPECT_EQ(ReadFile(opened),
              (page.isLocalFile() ? page.toLocalFile() : page.toString()) + QLatin1Char('\n'));
}

} // namespace
