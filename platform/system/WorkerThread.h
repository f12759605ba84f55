#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace tovi {

/// A thread created suspended at the lowest priority (SCHED_IDLE): its body runs only after
/// Resume. The owner joins it; the destructor joins a thread still running.
class WorkerThread final {
public:
    WorkerThread() = default;
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    /// False when the thread could not be created (or one exists already).
    bool Create(std::function<void()> body);
    void Resume();
    /// Waits for the body to return; a suspended thread is released without running it.
    void Join();
    bool IsCreated() const { return m_thread.joinable(); }
    /// True when the calling thread is this one.
    bool IsCurrent() const;

private:
    void Release(bool run);

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_gate;
    bool m_bReleased = false;
    bool m_bRun = false;
};

} // namespace tovi
