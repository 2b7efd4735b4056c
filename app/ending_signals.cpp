/*
 * Turns SIGTERM, SIGINT and SIGHUP into a call on the user-interface thread: the handler writes
 * one byte per signal into a non-blocking pipe, and a notifier on its read end empties the pipe
 * and calls theApp.EndInOrder().
 */
#include "app/ending_signals.h"

#include "app/tessarine_app.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array kEndingSignals{SIGTERM, SIGINT, SIGHUP};

// Written by the handler, read by the user-interface thread.
int g_signalPipe[2] = {-1, -1};

extern "C" void OnEndingSignal(int signal) {
    // write() may change errno, and the code the signal interrupted may be about to read it.
    const int savedErrno = errno;
    const char number = static_cast<char>(signal);
    // A full pipe already holds a wake-up; losing this byte loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &number, 1);
    errno = savedErrno;
}

void DrainSignalPipe() {
    std::array<char, 64> bytes{};
    while (::read(g_signalPipe[0], bytes.data(), bytes.size()) > 0) {
    }
}

} // namespace

bool InstallEndingSignals() {
    // A second call keeps the pipe and handlers of the first.
    if (g_signalPipe[0] >= 0) {
        return true;
    }
    // Non-blocking, so the handler never stalls on a full pipe and the drain loop stops once the
    // pipe is empty.
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return false;
    }
    auto* notifier =
        new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        DrainSignalPipe();
        theApp.EndInOrder();
    });

    struct sigaction action {};
    action.sa_handler = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kEndingSignals) {
        sigaction(signal, &action, nullptr);
    }
    return true;
}
