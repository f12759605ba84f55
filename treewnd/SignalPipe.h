#pragma once

#include <csignal>

#include <QObject>

class QSocketNotifier;

namespace tovi {

/// Turns SIGTERM and SIGINT into a Qt signal on the user-interface thread. The handler only
/// writes one byte into a pipe (async-signal-safe); the notifier on the UI thread reads it, so
/// a signal never interrupts UI code, and a second signal during the shutdown only leaves
/// another byte in the pipe. One instance at a time; the old handlers come back when it goes.
class SignalPipe final : public QObject {
    Q_OBJECT
public:
    explicit SignalPipe(QObject* parent = nullptr);
    ~SignalPipe() override;

    SignalPipe(const SignalPipe&) = delete;
    SignalPipe& operator=(const SignalPipe&) = delete;

    /// False when the pipe or the handlers could not be set up (the program then runs without).
    bool IsInstalled() const { return m_bInstalled; }

    /// Emits Received for every signal that has arrived and is not yet handled, at once.
    void DrainNow();

    /// Ends the process now, as the signal's default action would have: nothing more is written.
    [[noreturn]] static void EndProcess(int signalNumber);

signals:
    /// Emitted on the UI thread once per signal received.
    void Received(int signalNumber);

private:
    int m_nReadFd = -1;
    int m_nWriteFd = -1;
    bool m_bInstalled = false;
    QSocketNotifier* m_pNotifier = nullptr;
    struct sigaction m_oldTerm { };
    struct sigaction m_oldInt { };
};

} // namespace tovi
