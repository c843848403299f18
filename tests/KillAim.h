#pragma once
// Aims a signal at a step of a save or a paste of another process, as the folders show it.
#include <QString>

#include <atomic>
#include <csignal>
#include <thread>

// The steps of a save (or a paste) as the folders show them, each the moment a kill is aimed at.
enum class Step {
    Staging,      // the first hidden file created beside the pictures
    Staged,       // both hidden files written and closed
    Record,       // the first write to the database file after that
    FirstRename,  // the background renamed into place
    SecondRename, // the map picture renamed into place
};

// Watches the customer's picture folder (and its database folder, when not empty) from a thread
// of its own and sends the signal (SIGKILL unless told) to the process at the first sight of the
// step: a few microseconds after it, wherever the process then is.
class KillAim {
public:
    KillAim(const QString& mapsDir, const QString& dbDir, const QString& code, Step step,
            qint64 pid, int signal = SIGKILL);
    ~KillAim();
    KillAim(const KillAim&) = delete;
    KillAim& operator=(const KillAim&) = delete;
    bool Ready() const { return m_maps >= 0 && (m_dbDir.isEmpty() || m_db >= 0); }
    bool Fired() const { return m_fired; }

private:
    void Watch();
    Step m_step;
    qint64 m_pid;
    int m_signal;
    QString m_dbDir, m_back, m_map;
    int m_inotify, m_stop, m_maps = -1, m_db = -1;
    std::atomic<bool> m_fired{false};
    std::thread m_thread;
};
