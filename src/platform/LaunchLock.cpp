/*
 * Serialises launches through a lock file beside the settings store. A turn is held either as the
 * file lock itself or as the launcher's pipe end, and destroying the object ends it in both cases.
 */
#include "LaunchLock.h"

#include "InheritedPipe.h"
#include "PlandraError.h"
#include "Settings.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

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
        // A turn without a lock is still a non-null object, which callers tell apart from the null
        // of a timeout.
        return std::unique_ptr<LaunchLock>(new LaunchLock(nullptr, -1));
    }
    if (!lock) return nullptr;
    return std::unique_ptr<LaunchLock>(new LaunchLock(std::move(lock), -1));
}

std::unique_ptr<LaunchLock> LaunchLock::EditorTurn() {
    // The launcher keeps the lock until this pipe closes, so trying to take the lock here would
    // wait on the launcher itself.
    if (const int pipe = TakeInheritedPipe(kLaunchPipeVariable); pipe >= 0)
        return std::unique_ptr<LaunchLock>(new LaunchLock(nullptr, pipe));
    auto lock = Take();
    if (!lock) RaiseError(ErrNo::LaunchBusy, LaunchLockPath());
    return lock;
}

void LaunchLock::EndLauncherTurn() {
    if (const int pipe = TakeInheritedPipe(kLaunchPipeVariable); pipe >= 0) ::close(pipe);
}

LaunchLock::~LaunchLock() {
    // The launcher reads the pipe's end and lets go of the lock.
    if (m_pipe >= 0) ::close(m_pipe);
}
