#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include <QCoreApplication>

namespace tovi::test {

/// Waits, running the UI thread's queue, until done() or the limit; returns done(). The limit
/// is generous: workers run at idle priority and starve on a busy machine, and a test that
/// passes returns as soon as done() holds.
inline bool WaitFor(
    const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::milliseconds(20000))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return done();
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace tovi::test
