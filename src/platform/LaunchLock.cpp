#include "LaunchLock.h"

#include "PlandraError.h"
#include "Settings.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace {
// The launcher's pipe, handed out once: -1 when no launcher started this program, or its turn
// has been used.
int TakeLauncherPipe() {
    static bool taken = false;
    if (std::exchange(taken, true)) return -1;
    bool ok = false;
    const int fd = qEnvironmentVariableIntValue(kLaunchPipeVariable, &ok);
    if (!ok || fd < 3) return -1;
    // Only the write end of a pipe is closed: a stray value must not close another file.
    struct stat st {};
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode) || flags < 0 ||
        (flags & O_ACCMODE) != O_WRONLY)
        return -1;
    // Not inherited by the programs this one starts.
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
}
} // namespace

QString LaunchLockPath() {
    const QFileInfo store(SettingsFilePath());
    return store.absolutePath() + QStringLiteral("/.") + store.completeBaseName() +
           QStringLiteral(".launch.lock");
}

std::unique_ptr<LaunchLock> LaunchLock::Take(const std::function<bool()>& keepWaiting) {
    const QString path = LaunchLockPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    std::unique_ptr<FileLock> lock;
    try {
        lock = FileLock::Lock(path, kLaunchLockWait, keepWaiting);
    } catch (const PlandraError&) {
        return std::unique_ptr<LaunchLock>(new LaunchLock(nullptr, -1));
    }
    if (!lock) return nullptr;
    return std::unique_ptr<LaunchLock>(new LaunchLock(std::move(lock), -1));
}

std::unique_ptr<LaunchLock> LaunchLock::EditorTurn() {
    if (const int pipe = TakeLauncherPipe(); pipe >= 0)
        return std::unique_ptr<LaunchLock>(new LaunchLock(nullptr, pipe));
    auto lock = Take();
    if (!lock) RaiseError(ErrNo::LaunchBusy, LaunchLockPath());
    return lock;
}

void LaunchLock::EndLauncherTurn() {
    if (const int pipe = TakeLauncherPipe(); pipe >= 0) ::close(pipe);
}

LaunchLock::~LaunchLock() {
    // The launcher reads the pipe's end and lets go of the lock.
    if (m_pipe >= 0) ::close(m_pipe);
}
