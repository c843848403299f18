/*
 * Passes signal numbers from the handler to the event loop as single bytes through the shared
 * g_pipe. Install has to run before a TermSignalNotifier is built, because the constructor watches
 * only a pipe that already exists.
 */
#include "TermSignals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
// [0] read end, [1] write end; both non-blocking and closed on exec.
std::array<int, 2> g_pipe{-1, -1};

extern "C" void OnTermSignal(int signalNumber) {
    // write() may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds an unread request: dropping this one loses nothing.
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}
} // namespace

void TermSignals::Install() {
    if (g_pipe[0] >= 0) return;
    if (::pipe2(g_pipe.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe = {-1, -1};
        // With no pipe the handlers are not installed, so the signals keep their previous action.
        return;
    }
    struct sigaction sa {};
    sa.sa_handler = OnTermSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (const int s : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(s, &sa, nullptr);
}

TermSignalNotifier::TermSignalNotifier(QObject* parent) : QObject(parent) {
    if (g_pipe[0] < 0) return;
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &TermSignalNotifier::Drain);
}

TermSignalNotifier::~TermSignalNotifier() = default;

void TermSignalNotifier::Drain() {
    unsigned char byte = 0;
    // Empties the pipe; being non-blocking, the read fails instead of waiting once nothing is
    // left.
    while (::read(g_pipe[0], &byte, 1) == 1)
        emit Received(byte);
}
