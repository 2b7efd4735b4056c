#pragma once
// The X tools that the tests on a real X server run.

#include "tests/common/wait_until.h"

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <optional>

namespace e2e {

// Runs a command of the X tools, serving Qt events meanwhile (the program must see the input
// that the command makes while it runs); its standard output, or nothing when it failed.
inline std::optional<QByteArray> RunTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(5000) ||
        !WaitUntil([&process] { return process.state() == QProcess::NotRunning; }, 10000) ||
        process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

} // namespace e2e
