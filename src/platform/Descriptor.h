#pragma once
// What the platform's POSIX file code shares: a descriptor closed however a step ends, and the
// file error of a failed call.
#include "PlandraError.h"

#include <QString>

#include <cerrno>
#include <utility>

#include <unistd.h>

class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Fd(Fd&& other) noexcept : m_fd(other.release()) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            if (m_fd >= 0) ::close(m_fd);
            m_fd = other.release();
        }
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

// err: errno as the failing call left it.
[[noreturn]] inline void RaiseErrno(int err, const QString& path) {
    switch (err) {
    case EACCES:
    case EPERM:
    case EROFS: RaiseError(ErrNo::PermissionDenied, path);
    case ENOENT:
    case ENOTDIR: RaiseError(ErrNo::PathNotFound, path);
    default: throw PlandraError::FromErrno(err, path);
    }
}
