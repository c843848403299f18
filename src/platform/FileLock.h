#pragma once
// An exclusive lock on a file, held while the object lives; the file is removed when it is let
// go. The kernel drops the lock when the process ends in any way, a crash included, so a lock
// file left behind by a crash never blocks anyone.
#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>

class FileLock {
public:
    // Takes the lock, creating the file when missing (a link at the name is not followed);
    // empty when another process, or another holder in this one, has it. Raises file errors.
    static std::unique_ptr<FileLock> TryLock(const QString& path);
    // TryLock again and again for at most `wait`; keepWaiting, when given, is asked between tries
    // and ends the wait with false. Empty when the lock did not come.
    static std::unique_ptr<FileLock> Lock(const QString& path, std::chrono::milliseconds wait,
                                          const std::function<bool()>& keepWaiting = {});
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    FileLock(int fd, QByteArray name) : m_fd(fd), m_name(std::move(name)) {}
    int m_fd;
    QByteArray m_name;
};
