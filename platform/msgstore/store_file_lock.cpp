#include "platform/msgstore/store_file_lock.h"

#include "platform/msgstore/store_error.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// SQLite's own locks on a database file cover the 512 bytes from 1 GiB on (its pending,
// reserved and shared bytes); ours is the byte after them.
constexpr off_t kSqliteLockStart = 0x40000000;
constexpr off_t kSqliteLockLength = 512;
constexpr off_t kStoreLockByte = kSqliteLockStart + kSqliteLockLength;

// What SQLite keeps beside a file in WAL mode while it has the file open.
constexpr auto kLogSuffixes = std::span(kSideFileSuffixes).first<kLogSideFiles>();

struct flock lockRange(short type, off_t start, off_t length) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = start;
    range.l_len = length;
    return range;
}

// One bit per side file that exists beside the file.
unsigned presentCompanions(const QString& path) {
    unsigned present = 0;
    for (std::size_t i = 0; i < kSideFileSuffixes.size(); ++i)
        if (QFileInfo::exists(path + QLatin1StringView(kSideFileSuffixes[i])))
            present |= 1u << i;
    return present;
}

using FileKey = std::pair<dev_t, ino_t>;

std::optional<FileKey> identityOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileKey{info.st_dev, info.st_ino};
}

std::mutex registryMutex;

// The files this process holds, by identity, so another path to the same file shares too.
std::map<FileKey, std::weak_ptr<StoreFileLock>>& registry() {
    static std::map<FileKey, std::weak_ptr<StoreFileLock>> locks;
    return locks;
}

// True when the open failed because the file may only be read.
bool deniedWriting(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

} // namespace

StoreFileLock::StoreFileLock(Key, const QString& path, int fd, bool writable, dev_t device,
                             ino_t inode)
    : m_path(path), m_device(device), m_inode(inode), m_fd(fd), m_writable(writable),
      m_companionsBefore(presentCompanions(path)) {}

StoreFileLock::~StoreFileLock() {
    // Once the path names another file, what stands beside it is that file's; only this
    // file's own -wal and -shm are taken away, should SQLite have left them on closing (the
    // file was moved while its last connection closed).
    if (!stillAtPath())
        letGoOfPath();
    else if (!m_writable || !m_verified)
        removeNewCompanions();
    ::close(m_fd);
    const std::lock_guard guard(registryMutex);
    registry().erase({m_device, m_inode});
}

std::shared_ptr<StoreFileLock> StoreFileLock::acquire(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const auto failed = [] { return StoreError(QString::fromLocal8Bit(std::strerror(errno))); };
    struct stat info {};
    if (::stat(name.constData(), &info) != 0)
        throw failed();
    const FileKey key{info.st_dev, info.st_ino};

    letGoOfFilesMovedFrom(path, key);
    std::unique_lock guard(registryMutex);
    // A holder of this process that is just letting go still has its descriptor, and with it
    // the lock: wait the moment until it has closed.
    for (auto found = registry().find(key); found != registry().end();
         found = registry().find(key)) {
        if (auto held = found->second.lock())
            return held;
        guard.unlock();
        std::this_thread::yield();
        guard.lock();
    }

    bool fileWritable = true;
    int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0 && deniedWriting(errno)) {
        fileWritable = false;
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    }
    if (fd < 0)
        throw failed();
    // A reader may only take a read lock; readers then share a file nobody can change.
    struct flock ours = lockRange(fileWritable ? F_WRLCK : F_RDLCK, kStoreLockByte, 1);
    const bool heldElsewhere =
        ::fcntl(fd, F_OFD_SETLK, &ours) != 0 && (errno == EAGAIN || errno == EACCES);
    if (heldElsewhere || usedBySqliteElsewhere(fd)) {
        ::close(fd);
        return nullptr;
    }
    // SQLite writes its -wal and -shm beside the file, so a folder that cannot be written
    // makes the store read-only as well.
    const bool writable = fileWritable && canMakeFilesBeside(path);
    auto lock =
        std::make_shared<StoreFileLock>(Key{}, path, fd, writable, info.st_dev, info.st_ino);
    registry()[key] = lock;
    return lock;
}

// A file of this process that another program replaced at `path` (now naming the file `key`)
// is let go of before the new file is opened: its -wal and -shm, named after the path, would
// otherwise be taken for the new file's own. Every lock taken from the registry is looked at,
// let go of and released outside the registry's mutex, which a last release takes again: its
// last other holder may let go of it meanwhile.
void StoreFileLock::letGoOfFilesMovedFrom(const QString& path, const FileKey& key) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    std::vector<std::shared_ptr<StoreFileLock>> held;
    {
        const std::lock_guard guard(registryMutex);
        for (const auto& entry : registry())
            if (auto lock = entry.second.lock())
                held.push_back(std::move(lock));
    }
    for (const auto& lock : held)
        if (FileKey{lock->m_device, lock->m_inode} != key &&
            QFileInfo(lock->m_path).absoluteFilePath() == absolute)
            lock->letGoOfPath();
}

void StoreFileLock::removeSideFiles(const QString& path) {
    for (const char* suffix : kSideFileSuffixes)
        QFile::remove(path + QLatin1StringView(suffix));
}

bool StoreFileLock::canMakeFilesBeside(const QString& path) {
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    return ::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

std::shared_ptr<StoreFileLock> StoreFileLock::heldHere(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return nullptr;
    const std::lock_guard guard(registryMutex);
    const auto found = registry().find({info.st_dev, info.st_ino});
    return found != registry().end() ? found->second.lock() : nullptr;
}

bool StoreFileLock::lockExclusively(int fd) {
    struct flock ours = lockRange(F_WRLCK, kStoreLockByte, 1);
    return ::fcntl(fd, F_OFD_SETLK, &ours) == 0;
}

// Another program's SQLite connection keeps a shared lock on the file while it has it open
// in WAL mode, and stronger ones while it writes. Locks of this process do not show here.
bool StoreFileLock::usedBySqliteElsewhere(int fd) {
    struct flock probe = lockRange(F_WRLCK, kSqliteLockStart, kSqliteLockLength);
    return ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

bool StoreFileLock::shared() const {
    return weak_from_this().use_count() > 1;
}

QByteArray StoreFileLock::readStart(qsizetype size) const {
    QByteArray bytes(size, Qt::Uninitialized);
    const ssize_t got = ::pread(m_fd, bytes.data(), static_cast<size_t>(size), 0);
    bytes.resize(got > 0 ? got : 0);
    return bytes;
}

void StoreFileLock::removeNewCompanions() const {
    const unsigned appeared = presentCompanions(m_path) & ~m_companionsBefore;
    for (std::size_t i = 0; i < kSideFileSuffixes.size(); ++i)
        if ((appeared & (1u << i)) != 0)
            QFile::remove(m_path + QLatin1StringView(kSideFileSuffixes[i]));
}

bool StoreFileLock::stillAtPath() const {
    return identityOf(m_path) == FileKey{m_device, m_inode};
}

void StoreFileLock::noteSideFiles() {
    const std::lock_guard guard(m_sideFilesMutex);
    if (!stillAtPath())
        return;
    const std::size_t known = m_sideFiles.size();
    for (const char* suffix : kLogSuffixes) {
        const auto side = identityOf(m_path + QLatin1StringView(suffix));
        if (side && std::find(m_sideFiles.begin(), m_sideFiles.end(), *side) == m_sideFiles.end())
            m_sideFiles.push_back(*side);
    }
    // Replaced meanwhile: what was just seen may belong to the new file.
    if (!stillAtPath())
        m_sideFiles.resize(known);
}

void StoreFileLock::letGoOfPath() {
    m_lost = true;
    const std::lock_guard guard(m_sideFilesMutex);
    for (const char* suffix : kLogSuffixes) {
        const QString side = m_path + QLatin1StringView(suffix);
        const auto found = identityOf(side);
        if (found && std::find(m_sideFiles.begin(), m_sideFiles.end(), *found) != m_sideFiles.end())
            ::unlink(QFile::encodeName(side).constData());
    }
}
