#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include <QPointer>
#include <QString>
#include <QWidget>

namespace tovi {

/// Lets a worker thread show a message box on the UI thread and wait until it is closed,
/// without ever holding up the program's exit: WakeAll releases every waiter.
class WorkerPrompt final {
public:
    /// Shows the box somewhere and calls `closed` (from any thread) once it has been closed.
    using Presenter = std::function<void(
        QPointer<QWidget> owner, const QString& text, int type, std::function<void()> closed)>;

    /// The real one: queued to the UI thread (the application object), shown with
    /// ShowMessageBox, owned by `owner` while it still exists.
    static Presenter QueuedMessageBox();

    explicit WorkerPrompt(Presenter presenter = QueuedMessageBox());
    WorkerPrompt(const WorkerPrompt&) = delete;
    WorkerPrompt& operator=(const WorkerPrompt&) = delete;

    /// Worker side: shows the box and blocks until it is closed or `cancelled` is set (and
    /// WakeAll called). True when the box was closed.
    bool Show(QPointer<QWidget> owner, const QString& text, int type, const std::atomic<bool>& cancelled);
    /// Any thread: wakes every Show so it looks at its cancel flag again.
    void WakeAll();

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
    };
    Presenter m_presenter;
    // Outlives the prompt for a box that closes late.
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
};

} // namespace tovi
