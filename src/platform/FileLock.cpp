#include "FileLock.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

namespace {
bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The kernel's name for the lock: bound while held, gone with the last descriptor of the socket.
// Invalid when another socket is bound to it already.
Fd BindName(const struct stat& folder, const QByteArray& fileName, const QString& path) {
    const QByteArray key = QByteArrayLiteral("plandra-lock/") +
                           QByteArray::number(quint64(folder.st_dev), 16) + '/' +
                           QByteArray::number(quint64(folder.st_ino), 16) + '/' + fileName;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A leading zero byte puts it in the abstract space, outside every file system.
    if (std::size_t(key.size()) + 1 > sizeof(address.sun_path)) RaiseErrno(ENAMETOOLONG, path);
    std::memcpy(address.sun_path + 1, key.constData(), std::size_t(key.size()));
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + std::size_t(key.size()));
    Fd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.get() < 0) RaiseErrno(errno, path);
    if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        if (errno == EADDRINUSE) return Fd();
        RaiseErrno(errno, path);
    }
    return socket;
}
} // namespace

FileLock::FileLock(Fd folder, Fd name, Fd file, QByteArray fileName)
    : m_folder(std::move(folder)), m_name(std::move(name)), m_file(std::move(file)),
      m_fileName(std::move(fileName)) {}

std::unique_ptr<FileLock> FileLock::TryLock(const QString& path) {
    const QFileInfo info(path);
    const QByteArray fileName = QFile::encodeName(info.fileName());
    // The folder is held open, so the file and the kernel's name refer to the same one.
    Fd folder(::open(QFile::encodeName(info.path()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) RaiseErrno(errno, path);
    struct stat where {};
    if (::fstat(folder.get(), &where) != 0) RaiseErrno(errno, path);
    // First, so that a second holder on this computer never creates or opens the file.
    Fd name = BindName(where, fileName, path);
    if (name.get() < 0) return nullptr;
    for (;;) {
        Fd file(::openat(folder.get(), fileName.constData(),
                         O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
        if (file.get() < 0) RaiseErrno(errno, path);
        // flock, not fcntl: its lock belongs to this open file, so a second holder in the same
        // process is refused too, and it never meets the database engine's own record locks.
        int rc = 0;
        do
            rc = ::flock(file.get(), LOCK_EX | LOCK_NB);
        while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            if (errno == EWOULDBLOCK) return nullptr;
            RaiseErrno(errno, path);
        }
        // The holder before us removes the file as it lets go: a lock on a file that no longer
        // has the name protects nothing, so start again with the name's file.
        struct stat held {
        }, named{};
        if (::fstat(file.get(), &held) == 0 &&
            ::fstatat(folder.get(), fileName.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            SameFile(held, named))
            return std::unique_ptr<FileLock>(
                new FileLock(std::move(folder), std::move(name), std::move(file), fileName));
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
    // Removed while still held, so whoever opened it meanwhile sees it is gone; a file that took
    // the name after ours was deleted is another holder's and stays.
    struct stat held {
    }, named{};
    if (::fstat(m_file.get(), &held) == 0 &&
        ::fstatat(m_folder.get(), m_fileName.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        SameFile(held, named))
        ::unlinkat(m_folder.get(), m_fileName.constData(), 0);
    // The file's lock goes before the kernel's name (members close in reverse order).
}
