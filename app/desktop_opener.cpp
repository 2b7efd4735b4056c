#include "app/desktop_opener.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

namespace {

// The opener runs the program it found until that program ends. A program still open when
// this program ends stays open: only the opener itself is ended then, quietly.
class COpenerProcess final : public QProcess {
public:
    using QProcess::QProcess;
    ~COpenerProcess() override {
        if (state() != NotRunning) {
            blockSignals(true);
            kill();
            waitForFinished(1000);
        }
    }
};

// What the opener is given: a local file by its path, anything else by its address. Both
// begin with something other than a dash, so neither reads as an option.
QString OpenerArgument(const QUrl& url) {
    return url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded);
}

} // namespace

bool OpenWithDesktop(const QUrl& url, OpenFailed onFailed) {
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty() || QCoreApplication::instance() == nullptr) {
        return QDesktopServices::openUrl(url);
    }
    auto* process = new COpenerProcess(QCoreApplication::instance()); // deleted when it ends
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer started;
    started.start();
    QObject::connect(process, &QProcess::finished, process,
                     [process, started,
                      onFailed = std::move(onFailed)](int nExitCode, QProcess::ExitStatus status) {
                         const bool bFailed = status != QProcess::NormalExit || nExitCode != 0;
                         if (bFailed && started.elapsed() < kOpenerVerdictMs && onFailed) {
                             onFailed();
                         }
                         process->deleteLater();
                     });
    process->start(opener, {OpenerArgument(url)});
    if (!process->waitForStarted(5000)) {
        delete process;
        return false;
    }
    return true;
}
