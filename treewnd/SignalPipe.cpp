/*
 * Carries signal numbers from a signal handler into Qt's event loop. OnSignal writes the number as
 * one byte to the descriptor in g_writeFd, the only state it shares with the object; DrainNow, run
 * by the notifier or called directly, reads the bytes and emits Received for each. The constructor
 * publishes that descriptor before it installs the handlers, and the destructor puts the old
 * handlers back before withdrawing it.
 */
#include "treewnd/SignalPipe.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace tovi {

namespace {

std::atomic<int> g_writeFd{-1};

extern "C" void OnSignal(int signalNumber)
{
    // write can change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    const int fd = g_writeFd.load();
    if (fd >= 0) {
        const auto byte = static_cast<unsigned char>(signalNumber);
        // A full pipe drops the byte: enough bytes are pending to end the run anyway.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

bool MakePipe(int& readFd, int& writeFd)
{
    int fds[2];
    // Non-blocking at both ends: the handler cannot hang on a full pipe, and DrainNow's last read
    // returns -1 instead of waiting.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    readFd = fds[0];
    writeFd = fds[1];
    return true;
}

} // namespace

SignalPipe::SignalPipe(QObject* parent)
    : QObject(parent)
{
    // A second instance stops here with its descriptors at -1, so its destructor leaves the first
    // one's handlers alone.
    if (g_writeFd.load() >= 0 || !MakePipe(m_nReadFd, m_nWriteFd))
        return;
    m_pNotifier = new QSocketNotifier(m_nReadFd, QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, &SignalPipe::DrainNow);
    g_writeFd.store(m_nWriteFd);

    struct sigaction action { };
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART: a file write in progress when a signal arrives goes on instead of failing.
    action.sa_flags = SA_RESTART;
    const bool term = ::sigaction(SIGTERM, &action, &m_oldTerm) == 0;
    const bool intr = ::sigaction(SIGINT, &action, &m_oldInt) == 0;
    m_bInstalled = term && intr;
}

SignalPipe::~SignalPipe()
{
    if (m_nWriteFd < 0)
        return;
    ::sigaction(SIGTERM, &m_oldTerm, nullptr);
    ::sigaction(SIGINT, &m_oldInt, nullptr);
    g_writeFd.store(-1);
    // Goes before the read end is closed, so it never watches a closed descriptor.
    delete m_pNotifier;
    ::close(m_nWriteFd);
    ::close(m_nReadFd);
}

void SignalPipe::EndProcess(int signalNumber)
{
    std::signal(signalNumber, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signalNumber);
    // Reached only if raise returns; SIGTERM (15) then gives exit status 143.
    std::_Exit(128 + signalNumber);
}

void SignalPipe::DrainNow()
{
    unsigned char bytes[16];
    for (;;) {
        const ssize_t count = ::read(m_nReadFd, bytes, sizeof bytes);
        if (count <= 0)
            break;
        for (ssize_t i = 0; i < count; ++i)
            emit Received(bytes[i]);
    }
}

} // namespace tovi
