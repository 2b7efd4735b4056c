#include "app/single_instance_guard.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

CSingleInstanceGuard::CSingleInstanceGuard(const char* name) {
    // Only system calls here: the guard is built before main and also in forked test children.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        m_dwLastError = errno;
        return;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Abstract namespace: a leading zero byte, then the name (no terminator counted).
    const std::size_t length = std::min(std::strlen(name), sizeof(address.sun_path) - 1);
    std::memcpy(address.sun_path + 1, name, length);
    const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), size) != 0) {
        m_dwLastError = errno == EADDRINUSE ? kErrorAlreadyExists : errno;
        ::close(fd);
        return;
    }
    m_hMutex = fd;
}

CSingleInstanceGuard::~CSingleInstanceGuard() {
    if (m_hMutex >= 0) {
        ::close(m_hMutex);
        m_hMutex = -1;
    }
}
