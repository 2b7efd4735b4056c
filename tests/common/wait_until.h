#pragma once
// Serves Qt events until `condition` holds or `timeoutMs` has passed; true when it held.
// For waiting on asynchronous results without a fixed number of event rounds.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

template <class Condition> bool WaitUntil(Condition condition, int timeoutMs = 10000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}
