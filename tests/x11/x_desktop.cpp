/*
 * Helpers for the X11 tests that drive and inspect the X server through external command-line
 * tools. RunTool is the common path: XdoTool and ServerGeometry both launch a tool through it and
 * treat a missing result as failure. WaitUntilExposed instead polls Qt's own window state.
 */
#include "tests/x11/x_desktop.h"

#include "tests/common/wait_until.h"

#include <QProcess>
#include <QRegularExpression>
#include <QWidget>
#include <QWindow>

namespace x_desktop {

std::optional<QByteArray> RunTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // The tool gets 5 seconds to start and 10 to finish. A crash or a nonzero exit code counts as
    // failure, so callers never parse partial output.
    if (!process.waitForStarted(5000) ||
        !WaitUntil([&process] { return process.state() == QProcess::NotRunning; }, 10000) ||
        process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

bool XdoTool(const QStringList& arguments) {
    return RunTool(QStringLiteral("xdotool"), arguments).has_value();
}

QStringList Numbers(const QPoint& point) {
    return {QString::number(point.x()), QString::number(point.y())};
}

std::optional<QRect> ServerGeometry(const QWidget* window) {
    const auto output = RunTool(QStringLiteral("xwininfo"),
                                {QStringLiteral("-id"), QString::number(window->winId())});
    if (!output) {
        return std::nullopt;
    }
    const auto value = [&output](const char* label) {
        // Captures the signed integer after the label. A label absent from the output leaves the
        // capture empty, and toInt turns that into 0, not an error.
        const QRegularExpression line(QString::fromLatin1(label) + QStringLiteral(":\\s*(-?\\d+)"));
        return line.match(QString::fromLocal8Bit(*output)).captured(1).toInt();
    };
    return QRect(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"),
                 value("Height"));
}

bool WaitUntilExposed(const QWidget* window) {
    return WaitUntil([window] {
        return window->isVisible() && window->windowHandle() != nullptr &&
               window->windowHandle()->isExposed();
    });
}

} // namespace x_desktop
