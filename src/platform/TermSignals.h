#pragma once
// The signals that end a program politely (SIGTERM, SIGINT, SIGHUP), turned into a Qt signal
// through a self-pipe: the handler only writes the signal number to a pipe, and a socket
// notifier reads it back on the event loop, where Qt may be called.
#include <QObject>

#include <memory>

class QSocketNotifier;

namespace TermSignals {
// Installs the handlers and creates the pipe; call first in main(), before any Qt object, so a
// signal during start-up is kept for later instead of killing the program. Handled (not
// ignored) signals are reset to their defaults in a child after exec.
void Install();
} // namespace TermSignals

class TermSignalNotifier : public QObject {
    Q_OBJECT
public:
    // Requires TermSignals::Install() and a Qt application object; a signal received before
    // the notifier exists is reported on the first pass of the event loop.
    explicit TermSignalNotifier(QObject* parent = nullptr);
    ~TermSignalNotifier() override;

signals:
    void Received(int signalNumber);

private:
    void Drain();
    std::unique_ptr<QSocketNotifier> m_notifier;
};
