#pragma once
// Another program for tests: a child process that takes hold of something (a store file, a
// lock), says so, and keeps it until the object is destroyed.

#include <functional>
#include <sys/wait.h>
#include <unistd.h>

class OtherProgram {
public:
    // `hold` runs in the child and returns when the file is held.
    explicit OtherProgram(const std::function<void()>& hold) {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(m_release) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            ::close(m_release[1]);
            hold();
            [[maybe_unused]] const ssize_t written = ::write(ready[1], "r", 1);
            char go = 0;
            [[maybe_unused]] const ssize_t got = ::read(m_release[0], &go, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(m_release[0]);
        char state = 0;
        m_holding = ::read(ready[0], &state, 1) == 1;
        ::close(ready[0]);
    }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;
    ~OtherProgram() {
        ::close(m_release[1]);
        if (m_pid > 0)
            ::waitpid(m_pid, nullptr, 0);
    }
    bool holding() const { return m_holding; }

private:
    pid_t m_pid = -1;
    int m_release[2] = {-1, -1};
    bool m_holding = false;
};
