#include "viewer/WorkerKeeper.h"

#include <algorithm>
#include <vector>

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include "capture/CToviThread.h"

namespace tovi {

namespace {

constexpr int kSweepIntervalMs = 100;

struct Kept {
    std::vector<std::shared_ptr<CToviThread>> workers;
    QPointer<QTimer> timer;
};

Kept& State()
{
    static Kept kept;
    return kept;
}

void EnsureTimer()
{
    Kept& kept = State();
    if (kept.timer || !QCoreApplication::instance())
        return;
    // Parented to the application so it never outlives the event loop it runs in.
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(kSweepIntervalMs);
    QObject::connect(timer, &QTimer::timeout, timer, [] { WorkerKeeper::Sweep(); });
    // Whatever is still kept at exit is ended and joined there, so no thread outlives the program.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, timer, [] {
        CToviThread::EndAll();
        State().workers.clear();
    });
    kept.timer = timer;
}

} // namespace

void WorkerKeeper::Keep(std::shared_ptr<CToviThread> worker)
{
    if (!worker || worker->IsEnded())
        return;
    Kept& kept = State();
    if (std::find(kept.workers.begin(), kept.workers.end(), worker) == kept.workers.end())
        kept.workers.push_back(std::move(worker));
    EnsureTimer();
    if (kept.timer && !kept.timer->isActive())
        kept.timer->start();
}

void WorkerKeeper::Sweep()
{
    Kept& kept = State();
    std::erase_if(kept.workers, [](const std::shared_ptr<CToviThread>& w) { return w->IsEnded(); });
    if (kept.workers.empty() && kept.timer)
        kept.timer->stop();
}

std::size_t WorkerKeeper::Count()
{
    return State().workers.size();
}

} // namespace tovi
