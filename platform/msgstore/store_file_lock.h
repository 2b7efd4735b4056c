#pragma once
// A store file is open in one program at a time, as a mail client holds its files. The lock is
// an open-file-description lock on one byte past the bytes SQLite locks itself, so it never
// meets SQLite's own locks in this process, and another program holding it is seen at once.
// Within this process a file is locked once and shared: the program may open a store again
// (a page's loader and then the run, a new output reopened to attach it) while it is open.

#include <QByteArray>
#include <QString>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <sys/types.h>
#include <utility>
#include <vector>

// What SQLite keeps beside a database file, named after it: in WAL mode the write-ahead log
// and its shared index (the first two), otherwise the rollback journal.
inline constexpr std::array<const char*, 3> kSideFileSuffixes = {"-wal", "-shm", "-journal"};
inline constexpr std::size_t kLogSideFiles = 2;

class StoreFileLock : public std::enable_shared_from_this<StoreFileLock> {
public:
    // The lock on the file at `path`, shared with every other holder in this process, or null
    // when another program has the file open (our lock, or SQLite's locks of some other
    // program). A file that cannot be written is locked for reading only: readers of such a
    // file may share it, a writer may not join them. Raises StoreError with the system's
    // reason when the file cannot be opened at all. `path` names the file itself, not a link
    // to it: SQLite keeps the side files beside the file it reaches.
    static std::shared_ptr<StoreFileLock> acquire(const QString& path);

    // Removes the side files beside the file at `path`, whatever they hold.
    static void removeSideFiles(const QString& path);
    // True when files can be made beside the file at `path`: SQLite makes its side files there.
    static bool canMakeFilesBeside(const QString& path);

    // The lock of this process on the file at `path`, or null when it holds none.
    static std::shared_ptr<StoreFileLock> heldHere(const QString& path);

    // Takes the lock on a file this process made and is still building, so that a later
    // sweep can tell a live scratch file from one whose creator died. False when another
    // holder has it.
    static bool lockExclusively(int fd);

    StoreFileLock(const StoreFileLock&) = delete;
    StoreFileLock& operator=(const StoreFileLock&) = delete;
    ~StoreFileLock();

    // The file this lock holds, as acquire() was given it.
    const QString& filePath() const { return m_path; }
    // False when the file or its folder cannot be written: the store opens read-only.
    bool writable() const { return m_writable; }
    // True once the file has passed its checks; later openers in this process trust it, since
    // nobody else has been able to change it meanwhile.
    bool verified() const { return m_verified; }
    void markVerified() { m_verified = true; }
    // More than one open store of this process uses the file, so a busy moment is ours and
    // passes; with a single holder every busy answer comes from another program.
    bool shared() const;
    // Up to `size` bytes from the start of the file.
    QByteArray readStart(qsizetype size) const;

    // Another program may move a different file onto the path (a sync client, a restore from
    // a backup) or remove the file while it is held. True while the path still names the file
    // this lock holds.
    bool stillAtPath() const;
    // True once the file was found replaced or removed: every later change to it fails.
    bool lost() const { return m_lost; }
    // Remembers the -wal and -shm that now stand beside the path as this file's own: SQLite
    // names them after the path, and once the path names another file they must not stay
    // there, or a later opening of that file would take them for its own.
    void noteSideFiles();
    // Marks the file lost and takes its own -wal and -shm away from beside the path, leaving
    // whatever else stands there alone. Open connections keep using them through their
    // descriptors; SQLite, seeing the file moved, neither checkpoints nor removes anything by
    // name when they close.
    void letGoOfPath();

    // Only acquire() makes locks; the key keeps the constructor its own.
    class Key {
        friend class StoreFileLock;
        Key() = default;
    };
    StoreFileLock(Key, const QString& path, int fd, bool writable, dev_t device, ino_t inode);

private:
    static bool usedBySqliteElsewhere(int fd);
    static void letGoOfFilesMovedFrom(const QString& path, const std::pair<dev_t, ino_t>& key);
    // Removes what appeared beside the file (-wal, -shm, -journal) since it was locked: SQLite
    // tidies up after a writer, not after a refused file or a file it could only read.
    void removeNewCompanions() const;

    QString m_path;
    dev_t m_device;
    ino_t m_inode;
    int m_fd = -1;
    bool m_writable = false;
    bool m_verified = false;
    unsigned m_companionsBefore = 0;
    std::atomic<bool> m_lost = false;
    std::mutex m_sideFilesMutex;
    std::vector<std::pair<dev_t, ino_t>> m_sideFiles;
};
