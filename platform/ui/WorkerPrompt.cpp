/*
 * Blocks a worker thread until a message box reports that it closed or the wait is cancelled. Show
 * gives the presenter a callback that sets a flag under the shared mutex and notifies. To cancel,
 * set the flag first and call WakeAll second, as a waiter may not look again until notified.
 */
#include "platform/ui/WorkerPrompt.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "platform/ui/MessageBox.h"

namespace tovi {

WorkerPrompt::Presenter WorkerPrompt::QueuedMessageBox()
{
    return [](QPointer<QWidget> owner, const QString& text, int type, std::function<void()> closed) {
        QCoreApplication* app = QCoreApplication::instance();
        if (app == nullptr) {
            closed();
            return;
        }
        // Tells a box that never had an owner, which is still shown, from one whose owner has
        // since gone.
        const bool owned = !owner.isNull();
        QMetaObject::invokeMethod(
            app,
            [owner, owned, text, type, closed = std::move(closed)] {
                // A viewer that went away before the box came up takes its box with it.
                if (!owned || !owner.isNull())
                    ShowMessageBox(owner.data(), text, type);
                closed();
            },
            Qt::QueuedConnection);
    };
}

WorkerPrompt::WorkerPrompt(Presenter presenter)
    : m_presenter(std::move(presenter))
{
}

bool WorkerPrompt::Show(
    QPointer<QWidget> owner, const QString& text, int type, const std::atomic<bool>& cancelled)
{
    if (cancelled)
        return false;
    // One flag per call, so closing one box does not end another's wait.
    auto done = std::make_shared<bool>(false);
    std::shared_ptr<Shared> shared = m_shared;
    // The mutex is not held here, so a presenter may call back at once.
    m_presenter(std::move(owner), text, type, [shared, done] {
        {
            std::lock_guard lock(shared->mutex);
            *done = true;
        }
        shared->changed.notify_all();
    });
    std::unique_lock lock(shared->mutex);
    shared->changed.wait(lock, [&] { return *done || cancelled.load(); });
    return *done;
}

void WorkerPrompt::WakeAll()
{
    // Taking the lock orders the caller's cancel flag before the waiters look at it again.
    {
        std::lock_guard lock(m_shared->mutex);
    }
    m_shared->changed.notify_all();
}

} // namespace tovi
