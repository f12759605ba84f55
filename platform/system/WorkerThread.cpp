#include "platform/system/WorkerThread.h"

#include <pthread.h>
#include <sched.h>
#include <system_error>

namespace tovi {

WorkerThread::~WorkerThread()
{
    if (!m_thread.joinable())
        return;
    if (IsCurrent())
        m_thread.detach(); // the body is still on its way out; it cannot wait for itself
    else
        Join();
}

bool WorkerThread::Create(std::function<void()> body)
{
    if (m_thread.joinable())
        return false;
    try {
        m_thread = std::thread([this, body = std::move(body)] {
            {
                std::unique_lock lock(m_mutex);
                m_gate.wait(lock, [this] { return m_bReleased; });
                if (!m_bRun)
                    return;
            }
            body();
        });
    } catch (const std::system_error&) {
        return false;
    }
    // Lowest priority, like an idle-priority thread: a worker never holds up the window.
    sched_param param{};
    pthread_setschedparam(m_thread.native_handle(), SCHED_IDLE, &param);
    pthread_setname_np(m_thread.native_handle(), "tovi-worker"); // shows in top and debuggers
    return true;
}

void WorkerThread::Release(bool run)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_bReleased)
            return;
        m_bReleased = true;
        m_bRun = run;
    }
    m_gate.notify_all();
}

void WorkerThread::Resume()
{
    Release(true);
}

void WorkerThread::Join()
{
    if (!m_thread.joinable() || IsCurrent())
        return;
    Release(false);
    m_thread.join();
}

bool WorkerThread::IsCurrent() const
{
    return m_thread.get_id() == std::this_thread::get_id();
}

} // namespace tovi
