#include "app/desktop_opener.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <unistd.h>

namespace {

// The opener starts its program and, on some desktops, waits until that program ends. The
// relay starts the opener as a job of its own and passes on how it ended; when this program
// ends, only the relay is ended, and the opener and what it started go on. The opener and
// what it is given are the relay's arguments, never part of its script.
const QString kRelayScript = QStringLiteral("\"$1\" \"$2\" & wait $!");

enum class ChildEnd { NotStarted, Succeeded, Failed };
enum class ChildOutput { Discarded, Kept };
using ChildEnded = std::function<void(ChildEnd, const QByteArray& output)>;

// A child that this program ends quietly when it ends itself.
class CChildProcess final : public QProcess {
public:
    using QProcess::QProcess;
    ~CChildProcess() override {
        if (state() != NotRunning) {
            blockSignals(true);
            kill();
            waitForFinished(1000);
        }
    }
};

// Starts `program` and hands its end to `ended`, later, on the user-interface thread: it
// succeeded when it ended by itself with exit code 0. Its standard error is this program's.
void RunChild(const QString& program, const QStringList& arguments, ChildOutput output,
              ChildEnded ended) {
    auto* process = new CChildProcess(QCoreApplication::instance()); // deleted when it ends
    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    if (output == ChildOutput::Discarded) {
        process->setStandardOutputFile(QProcess::nullDevice());
    }
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A session of its own, as a detached program has: the end of this program's session
    // (its terminal closed, Ctrl+C) does not reach what the child starts.
    process->setChildProcessModifier([] { ::setsid(); });
    QObject::connect(process, &QProcess::finished, process,
                     [process, ended](int nExitCode, QProcess::ExitStatus status) {
                         const bool bSucceeded = status == QProcess::NormalExit && nExitCode == 0;
                         ended(bSucceeded ? ChildEnd::Succeeded : ChildEnd::Failed,
                               process->readAllStandardOutput());
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, ended](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart) {
                             ended(ChildEnd::NotStarted, {});
                             process->deleteLater();
                         }
                     });
    process->start();
}

// What the opener is given: a local file by its path, anything else by its address. Both
// begin with something other than a dash, so neither reads as an option.
QString OpenerArgument(const QUrl& url) {
    return url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded);
}

// Starts the opener in a session of its own, no child of this program; nothing learns how
// it went.
void StartDetached(const QString& opener, const QUrl& url) {
    QProcess process;
    process.setProgram(opener);
    process.setArguments({OpenerArgument(url)});
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.startDetached();
}

// The type that xdg-mime names, without the parameters that may follow it.
QString MimeTypeOf(const QByteArray& output) {
    return QString::fromUtf8(output).section(QLatin1Char(';'), 0, 0).trimmed();
}

// Asks the desktop, as the opener asks it, for the program that opens `url`'s type, and runs
// `noProgram` when the answer is that there is none. A question that gets no answer (no
// xdg-mime, a type it cannot tell) gives no verdict.
void WhenNoProgramFor(const QUrl& url, std::function<void()> noProgram) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (tool.isEmpty()) {
        return;
    }
    auto askForProgram = [tool, noProgram](const QString& type) {
        if (type.isEmpty()) {
            return;
        }
        RunChild(tool, {QStringLiteral("query"), QStringLiteral("default"), type},
                 ChildOutput::Kept, [noProgram](ChildEnd end, const QByteArray& program) {
                     if (end == ChildEnd::Succeeded && program.trimmed().isEmpty()) {
                         noProgram();
                     }
                 });
    };
    if (!url.isLocalFile()) {
        askForProgram(QStringLiteral("x-scheme-handler/") + url.scheme());
        return;
    }
    RunChild(tool, {QStringLiteral("query"), QStringLiteral("filetype"), url.toLocalFile()},
             ChildOutput::Kept, [askForProgram](ChildEnd end, const QByteArray& type) {
                 if (end == ChildEnd::Succeeded) {
                     askForProgram(MimeTypeOf(type));
                 }
             });
}

// Starts the opener through the relay and, when it ends unsuccessfully, asks whether the
// desktop has a program for `url` at all.
void StartWatched(const QString& opener, const QUrl& url, OpenFailed onFailed) {
    RunChild(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), kRelayScript, QStringLiteral("sh"), opener, OpenerArgument(url)},
        ChildOutput::Discarded, [opener, url, onFailed](ChildEnd end, const QByteArray&) {
            if (end == ChildEnd::NotStarted) {
                StartDetached(opener, url); // no relay: the open goes ahead unwatched
            } else if (end == ChildEnd::Failed) {
                WhenNoProgramFor(url, [onFailed] { onFailed(OpenFailure::NoProgram); });
            }
        });
}

} // namespace

void OpenWithDesktop(const QUrl& url, OpenFailed onFailed) {
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        if (!QDesktopServices::openUrl(url) && onFailed) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [onFailed = std::move(onFailed)] { onFailed(OpenFailure::NoDesktopOpener); },
                Qt::QueuedConnection);
        }
        return;
    }
    if (onFailed) {
        StartWatched(opener, url, std::move(onFailed));
    } else {
        StartDetached(opener, url);
    }
}
