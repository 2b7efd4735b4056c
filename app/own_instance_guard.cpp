// The start-up lock of a program that links the program library but is not the program
// (tests, benchmarks): a lock of its own for each process, so that none of them keeps the
// program from starting and none refuses another.

#include "app/single_instance_guard.h"

#include <string>
#include <unistd.h>

namespace {

const std::string kOwnLockName = "velmora-tessarine-helper-" + std::to_string(::getpid());

} // namespace

CSingleInstanceGuard g_instanceGuard(kOwnLockName.c_str());
