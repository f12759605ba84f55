#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include <QPointer>

class QTimer;

namespace tovi {

class CToviThread;

/// Owns every started capture worker until its thread has ended, so a viewer can raise stop and
/// forget a worker that is still inside a download. Ended workers are joined and released on
/// the UI thread (every 100 ms while any is kept) and at each start; at application quit the
/// owner ends all the others. One per process, which must have an application object.
class WorkerOwner final {
public:
    static WorkerOwner& Instance();
    ~WorkerOwner() = default;
    WorkerOwner(const WorkerOwner&) = delete;
    WorkerOwner& operator=(const WorkerOwner&) = delete;

    /// Takes a worker whose thread has just been created (CToviThread::Start).
    void Adopt(std::shared_ptr<CToviThread> worker);
    /// Joins and releases the workers whose threads have ended.
    void Sweep();
    /// Workers still kept.
    std::size_t Count() const;
    /// Application quit: every kept worker's transfer and prompt is cut short and its thread
    /// joined. Runs by itself when the application object goes (the first start hooks it);
    /// tests call it between cases.
    void EndAll();

private:
    WorkerOwner() = default;
    /// On the UI thread: the sweep timer and the quit hook.
    void WatchFromUiThread();

    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<CToviThread>> m_workers;
    QPointer<QTimer> m_timer;
    bool m_bQuitHooked = false;
};

} // namespace tovi
