/*
 * Watches one or two folders through inotify on a thread of its own and signals a process once,
 * when the chosen step shows. The constructor adds the watches and starts the thread; the
 * destructor wakes it through an eventfd and joins it.
 */
#include "KillAim.h"

#include <QFile>

#include <cstdlib>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

KillAim::KillAim(const QString& mapsDir, const QString& dbDir, const QString& code, Step step,
                 qint64 pid, int signal)
    : m_step(step), m_pid(pid), m_signal(signal), m_dbDir(dbDir), m_back(code + "_Back.jpg"),
      m_map(code + ".jpg"), m_inotify(inotify_init1(IN_CLOEXEC)), m_stop(eventfd(0, EFD_CLOEXEC)) {
    // Both watch numbers are set before the thread starts, since Watch reads them without a lock.
    // A failed watch stays negative, which Ready reports.
    m_maps = inotify_add_watch(m_inotify, QFile::encodeName(mapsDir).constData(),
                               IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO);
    if (!dbDir.isEmpty())
        m_db = inotify_add_watch(m_inotify, QFile::encodeName(dbDir).constData(), IN_MODIFY);
    m_thread = std::thread([this] { Watch(); });
}

KillAim::~KillAim() {
    const quint64 one = 1;
    // Without this wake-up the join could wait forever, hence the abort.
    if (::write(m_stop, &one, sizeof one) != sizeof one) std::abort();
    m_thread.join();
    ::close(m_inotify);
    ::close(m_stop);
}

void KillAim::Watch() {
    // Counted across reads, because one save's events may arrive in several batches.
    int closes = 0;
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        pollfd fds[2] = {{m_inotify, POLLIN, 0}, {m_stop, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN)) return;
        const ssize_t n = ::read(m_inotify, buffer, sizeof buffer);
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            // Records vary in length: the header is followed by len bytes of name.
            at += ssize_t(sizeof(inotify_event) + e->len);
            const QString name = e->len ? QFile::decodeName(e->name) : QString();
            const bool hidden = e->wd == m_maps && name.startsWith('.');
            // Counted before the switch, so the second close itself completes Staged.
            if (hidden && (e->mask & IN_CLOSE_WRITE)) ++closes;
            bool hit = false;
            switch (m_step) {
            case Step::Staging: hit = hidden && (e->mask & IN_CREATE); break;
            case Step::Staged: hit = closes == 2; break;
            case Step::Record: hit = closes >= 2 && e->wd == m_db; break;
            case Step::FirstRename: hit = (e->mask & IN_MOVED_TO) && name == m_back; break;
            case Step::SecondRename: hit = (e->mask & IN_MOVED_TO) && name == m_map; break;
            }
            if (hit) {
                ::kill(pid_t(m_pid), m_signal);
                m_fired = true;
                return;
            }
        }
    }
}
