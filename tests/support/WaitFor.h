#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include <QCoreApplication>

namespace tovi::test {

inline constexpr std::chrono::milliseconds kWaitLimit{20000};

/// Waits until done() or the limit; returns done(). The limit is generous: workers run at idle
/// priority and starve on a busy machine, and a test that passes returns as soon as done() holds.
/// runQueue: the UI thread's queue runs meanwhile (when there is an application).
inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit, bool runQueue)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return done();
        if (runQueue && QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

/// Waits running the UI thread's queue.
inline bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = kWaitLimit)
{
    return WaitUntil(done, limit, true);
}

/// Waits without an event loop: nothing queued for the UI thread runs meanwhile.
inline bool WaitPlain(const std::function<bool()>& done, std::chrono::milliseconds limit = kWaitLimit)
{
    return WaitUntil(done, limit, false);
}

} // namespace tovi::test
