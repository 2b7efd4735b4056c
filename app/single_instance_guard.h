#pragma once
// The machine-wide single-instance lock: an abstract Unix socket bound under the program's
// lock name. The kernel drops it when the process ends, however it ends, so a crash never
// leaves a stale lock; no file is involved.

#include "platform/com/com_types.h"

#include <string>

class CSingleInstanceGuard {
public:
    static constexpr const char* kDefaultName = "Global\\{VELMORATESSARINE}";

    // Takes the lock at once. `name` lets tests use a lock of their own.
    explicit CSingleInstanceGuard(const char* name = kDefaultName);
    ~CSingleInstanceGuard();
    CSingleInstanceGuard(const CSingleInstanceGuard&) = delete;
    CSingleInstanceGuard& operator=(const CSingleInstanceGuard&) = delete;

    // TRUE exactly when another process (or guard) holds the lock. Any other failure to take
    // it lets the program run.
    BOOL IsAlreadyRunning() const { return m_dwLastError == kErrorAlreadyExists; }

    static constexpr int kErrorAlreadyExists = 183;

    int m_dwLastError = 0; // 183 when the lock is held elsewhere, else the errno of a failure
    int m_hMutex = -1;     // the socket holding the lock; -1 when not held
};

// Defined by each executable that links the program library: the program holds the user's
// lock under the default name, tests and benchmarks a lock of their own.
extern CSingleInstanceGuard g_instanceGuard;
