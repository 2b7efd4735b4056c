// The program: the start-up lock, the message-store service registered, the ending signals
// caught, then the application object runs the wizard.

#include "app/ending_signals.h"
#include "app/single_instance_guard.h"
#include "app/tessarine_app.h"
#include "platform/msgstore/registration.h"

#include <QApplication>

// Only the program itself takes the user's start-up lock: tests and benchmarks link the same
// library with a lock of their own. The guard is built before any other static object of the
// program (the application object included) and so destroyed after all of them: the lock is
// held until the application object has closed its log.
[[gnu::init_priority(101)]] CSingleInstanceGuard g_instanceGuard;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    RegisterMessageStoreService();
    InstallEndingSignals();
    theApp.InitInstance();
    return 0;
}
