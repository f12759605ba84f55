#include "capture/WorkerOwner.h"

#include <algorithm>
#include <iterator>

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include "capture/CToviThread.h"
#include "platform/net/HttpClient.h"

namespace tovi {

namespace {

constexpr int kSweepIntervalMs = 100;

void EndAllAtQuit()
{
    WorkerOwner::Instance().EndAll();
}

} // namespace

WorkerOwner& WorkerOwner::Instance()
{
    static WorkerOwner owner;
    return owner;
}

void WorkerOwner::Adopt(std::shared_ptr<CToviThread> worker)
{
    Sweep();
    {
        std::lock_guard lock(m_mutex);
        m_workers.push_back(std::move(worker));
    }
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    if (QThread::currentThread() == application->thread())
        WatchFromUiThread();
    else
        QMetaObject::invokeMethod(
            application, [this] { WatchFromUiThread(); }, Qt::QueuedConnection);
}

void WorkerOwner::WatchFromUiThread()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    if (!m_bQuitHooked) {
        // The application quits either by leaving its event loop (aboutToQuit) or, as the
        // program does after its modal run, by its object going (a post routine, called before
        // the libraries the workers use are torn down); whichever comes first ends the workers,
        // the other finds none left.
        QObject::connect(application, &QCoreApplication::aboutToQuit, application, &EndAllAtQuit);
        qAddPostRoutine(&EndAllAtQuit);
        m_bQuitHooked = true;
    }
    if (!m_timer) {
        // Parented to the application so it never outlives the event loop it runs in.
        m_timer = new QTimer(application);
        m_timer->setInterval(kSweepIntervalMs);
        QObject::connect(m_timer, &QTimer::timeout, m_timer, [this] {
            Sweep();
            if (Count() == 0)
                m_timer->stop();
        });
    }
    if (!m_timer->isActive())
        m_timer->start();
}

void WorkerOwner::Sweep()
{
    std::vector<std::shared_ptr<CToviThread>> ended;
    {
        std::lock_guard lock(m_mutex);
        const auto firstEnded = std::stable_partition(m_workers.begin(), m_workers.end(),
            [](const std::shared_ptr<CToviThread>& worker) { return !worker->IsEnded(); });
        std::move(firstEnded, m_workers.end(), std::back_inserter(ended));
        m_workers.erase(firstEnded, m_workers.end());
    }
    // Joined outside the lock; an ended thread only has its last instructions left.
    for (const auto& worker : ended)
        worker->m_thread.Join();
}

std::size_t WorkerOwner::Count() const
{
    std::lock_guard lock(m_mutex);
    return m_workers.size();
}

void WorkerOwner::EndAll()
{
    std::vector<std::shared_ptr<CToviThread>> workers;
    {
        std::lock_guard lock(m_mutex);
        workers.swap(m_workers);
    }
    if (workers.empty())
        return;
    for (const auto& worker : workers)
        worker->Abort();
    // Transfers are cut short all at once, so the joins below wait for no download.
    HttpClient::AbortAll();
    for (const auto& worker : workers)
        worker->m_thread.Join();
}

} // namespace tovi
