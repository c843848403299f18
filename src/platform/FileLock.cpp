#include "FileLock.h"

#include "PlandraError.h"

#include <QFile>

#include <cerrno>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
[[noreturn]] void RaiseErrno(int err, const QString& path) {
    if (err == EACCES || err == EPERM || err == EROFS) RaiseError(ErrNo::PermissionDenied, path);
    if (err == ENOENT || err == ENOTDIR) RaiseError(ErrNo::PathNotFound, path);
    throw PlandraError::FromErrno(err, path);
}
} // namespace

std::unique_ptr<FileLock> FileLock::TryLock(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    for (;;) {
        const int fd =
            ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
        if (fd < 0) RaiseErrno(errno, path);
        // flock, not fcntl: its lock belongs to this open file, so a second holder in the same
        // process is refused too, and it never meets the database engine's own record locks.
        int rc = 0;
        do
            rc = ::flock(fd, LOCK_EX | LOCK_NB);
        while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            const int err = errno;
            ::close(fd);
            if (err == EWOULDBLOCK) return nullptr;
            RaiseErrno(err, path);
        }
        // The holder before us removes the file as it lets go: a lock on a file that no longer
        // has the name protects nothing, so start again with the name's file.
        struct stat held {
        }, named{};
        if (::fstat(fd, &held) == 0 && ::lstat(name.constData(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino)
            return std::unique_ptr<FileLock>(new FileLock(fd, name));
        ::close(fd);
    }
}

std::unique_ptr<FileLock> FileLock::Lock(const QString& path, std::chrono::milliseconds wait,
                                         const std::function<bool()>& keepWaiting) {
    // Polled rather than a blocking flock: a blocking call could not be bounded or given up.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (auto lock = TryLock(path)) return lock;
        if (std::chrono::steady_clock::now() >= deadline || (keepWaiting && !keepWaiting()))
            return nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

FileLock::~FileLock() {
    // Removed while still held, so whoever opened it meanwhile sees it is gone.
    ::unlink(m_name.constData());
    ::close(m_fd);
}
