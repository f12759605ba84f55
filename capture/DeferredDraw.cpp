#include "capture/DeferredDraw.h"

#include <utility>

namespace tovi {

DeferredDraw::~DeferredDraw()
{
    Finish(false);
}

void DeferredDraw::Run(Draw& draw)
{
    // The interval counts from the start of a draw, so a draw that takes long does not lower
    // the rate below the screen's.
    const Clock::time_point start = Clock::now();
    draw();
    std::lock_guard lock(m_mutex);
    m_lastDraw = start;
    m_bDrawn = true;
}

void DeferredDraw::Submit(Draw draw, std::chrono::microseconds interval)
{
    std::unique_lock drawing(m_drawMutex);
    {
        std::lock_guard lock(m_mutex);
        const Clock::time_point now = Clock::now();
        // Not late: the last draw is recent, or a held one waits for its turn. Either way this
        // newer picture takes the held one's place and keeps its time.
        if (m_held || (m_bDrawn && now - m_lastDraw < interval)) {
            if (!m_held)
                m_due = m_lastDraw + interval;
            Hold(std::move(draw));
            return;
        }
    }
    Run(draw);
}

void DeferredDraw::Hold(Draw draw)
{
    m_held = std::move(draw);
    if (!m_timer.IsCreated() && m_timer.Create([this] { TimerLoop(); }))
        m_timer.Resume();
    m_wake.notify_all();
}

bool DeferredDraw::Post(Draw draw)
{
    // Not the drawing lock: a caller on the UI thread does not wait for a decode.
    std::lock_guard lock(m_mutex);
    if (m_bEnd)
        return false;
    if (m_held)
        return true;
    m_due = Clock::now();
    Hold(std::move(draw));
    return true;
}

bool DeferredDraw::IsHolding() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<bool>(m_held);
}

void DeferredDraw::Cancel()
{
    std::lock_guard drawing(m_drawMutex);
    std::lock_guard lock(m_mutex);
    m_held = nullptr;
}

void DeferredDraw::Locked(const std::function<void()>& step)
{
    std::lock_guard drawing(m_drawMutex);
    step();
}

void DeferredDraw::Finish(bool drawHeld)
{
    Draw held;
    {
        std::lock_guard drawing(m_drawMutex);
        {
            std::lock_guard lock(m_mutex);
            held = std::exchange(m_held, nullptr);
            m_bEnd = true;
            m_wake.notify_all();
        }
        if (held && drawHeld)
            Run(held);
    }
    if (m_timer.IsCreated())
        m_timer.Join();
}

void DeferredDraw::TimerLoop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_bEnd || m_held; });
        if (m_bEnd)
            return;
        if (m_wake.wait_until(lock, m_due, [this] { return m_bEnd || !m_held; }))
            continue;
        // Due: draw it under the drawing lock, unless a submit or cancel took it meanwhile.
        lock.unlock();
        std::unique_lock drawing(m_drawMutex);
        lock.lock();
        if (m_bEnd)
            return;
        if (!m_held || Clock::now() < m_due)
            continue;
        Draw draw = std::exchange(m_held, nullptr);
        lock.unlock();
        Run(draw);
        drawing.unlock();
        lock.lock();
    }
}

} // namespace tovi
