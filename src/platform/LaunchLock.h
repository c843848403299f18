#pragma once
// Launches take turns with the launch values of the settings store: a launcher writes them and
// its editor reads them before the next launcher writes. The turn is an advisory lock on a file
// beside the store's file (".약도.launch.lock"). A launcher holds it from its first write until
// its editor has read the values or has ended: the editor inherits the write end of a pipe,
// named by PLANDRA_LAUNCH_FD, and closes it once it has read them; the launcher lets go when
// the pipe reads its end. An editor started otherwise takes the lock while it reads them, and
// every editor while it writes the map path back at shut-down. The kernel drops the lock with
// its holder, however it ends.
#include "FileLock.h"

#include <chrono>
#include <functional>
#include <memory>

// A launch holds the lock for a fraction of a second; a wait this long means something is stuck.
inline constexpr std::chrono::seconds kLaunchLockWait{30};
// The variable that names, in the editor, the descriptor of the launcher's pipe.
inline constexpr char kLaunchPipeVariable[] = "PLANDRA_LAUNCH_FD";

class LaunchLock {
public:
    // Waits at most kLaunchLockWait, asking keepWaiting between tries; empty when the time ran
    // out or keepWaiting said no. A lock file that cannot be made means the store cannot be
    // written either, so no launch can race: the turn is then given without a lock, and the
    // store's own write reports the error.
    static std::unique_ptr<LaunchLock> Take(const std::function<bool()>& keepWaiting = {});
    // The editor's turn: the launcher's, when a launcher started this program and the turn has
    // not been used (closing the pipe as the object goes), else Take. Raises LaunchBusy when
    // the lock does not come in time.
    static std::unique_ptr<LaunchLock> EditorTurn();
    // Tells the launcher that this program reads no launch values, if it has not been told.
    static void EndLauncherTurn();

    ~LaunchLock();
    LaunchLock(const LaunchLock&) = delete;
    LaunchLock& operator=(const LaunchLock&) = delete;

private:
    LaunchLock(std::unique_ptr<FileLock> lock, int pipe) : m_lock(std::move(lock)), m_pipe(pipe) {}
    std::unique_ptr<FileLock> m_lock;
    int m_pipe = -1;
};

// The lock file's full path (for messages and tests).
QString LaunchLockPath();
