/*
 * Checks a worker thread that asks for a message box and waits until it is closed. The test's own
 * thread is the UI thread: the worker calls Show, the box is queued for the UI thread, and its
 * closing callback releases the worker. The tests therefore have to run the event queue themselves
 * when the box should appear, and leave it alone when it should not. A wait can also end by
 * cancelling, which takes both the flag and WakeAll.
 */
#include "platform/ui/WorkerPrompt.h"

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include <QApplication>
#include <QCoreApplication>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include "platform/ui/MessageBox.h"

namespace tovi {
namespace {

using namespace std::chrono_literals;

// Runs the UI thread's queue until the future is ready (bounded).
template <typename T>
bool PumpUntil(std::future<T>& future, std::chrono::milliseconds limit = 5000ms)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    // Polls with no waiting time, because blocking here would stop the very queue that the worker
    // is waiting for.
    while (future.wait_for(0ms) != std::future_status::ready) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

class WorkerPromptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handler captures the fixture, so TearDown must put the previous one back before the
        // fixture is gone.
        m_previous = SetMessageHandler([this](const ShownMessage& message) {
            m_shown.push_back(message);
            // Once false it stays false, so a single box on a wrong thread is enough to fail. With
            // no box at all it remains true, which is why the test checks the number of boxes
            // first.
            m_onUiThread = m_onUiThread && QThread::currentThread() == qApp->thread();
            return IDOK;
        });
    }
    void TearDown() override { SetMessageHandler(m_previous); }

    MessageHandler m_previous;
    std::vector<ShownMessage> m_shown;
    bool m_onUiThread = true;
};

TEST_F(WorkerPromptTest, ShowsTheBoxOnTheUiThreadOwnedByTheViewerAndWaits)
{
    QWidget viewer;
    WorkerPrompt prompt;
    std::atomic<bool> cancelled{false};
    // launch::async forces a real thread; a deferred call would not start while PumpUntil polls,
    // and the future would never become ready.
    auto shown = std::async(std::launch::async, [&] {
        return prompt.Show(
            &viewer, QStringLiteral("Ошибка в IP адреса (имени домена) камеры!"), MB_ICONHAND, cancelled);
    });
    ASSERT_TRUE(PumpUntil(shown));
    EXPECT_TRUE(shown.get());
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_EQ(m_shown[0].owner, &viewer);
    EXPECT_EQ(m_shown[0].text, QStringLiteral("Ошибка в IP адреса (имени домена) камеры!"));
    EXPECT_EQ(m_shown[0].type, MB_ICONHAND);
    EXPECT_TRUE(m_onUiThread);
}

TEST_F(WorkerPromptTest, WaitingWorkerIsReleasedByCancelAndWake)
{
    std::function<void()> keepOpen; // the box never closes
    WorkerPrompt prompt([&keepOpen](QPointer<QWidget>, const QString&, int, std::function<void()> closed) {
        // Keeping the callback instead of calling it stands for a box that is still open.
        keepOpen = std::move(closed);
    });
    std::atomic<bool> cancelled{false};
    auto shown = std::async(
        std::launch::async, [&] { return prompt.Show(nullptr, QStringLiteral("x"), 16, cancelled); });
    EXPECT_EQ(shown.wait_for(100ms), std::future_status::timeout) << "waits for the box";
    // The flag is set before the wake-up, so that a worker that wakes finds it already true; in
    // the other order it could go back to waiting.
    cancelled = true;
    prompt.WakeAll();
    ASSERT_EQ(shown.wait_for(5s), std::future_status::ready);
    // False tells the worker that its wait was cut short, unlike the true after a box that was
    // closed.
    EXPECT_FALSE(shown.get());
    keepOpen(); // a box that closes after its worker gave up harms nothing
}

TEST_F(WorkerPromptTest, ViewerGoneBeforeTheBoxShowsNoBox)
{
    auto viewer = std::make_unique<QWidget>();
    std::atomic<bool> queued{false};
    WorkerPrompt prompt([&queued, real = WorkerPrompt::QueuedMessageBox()](QPointer<QWidget> owner,
                            const QString& text, int type, std::function<void()> closed) {
        real(std::move(owner), text, type, std::move(closed));
        // Set after the real function has returned, so once the test sees it the request is
        // already in the queue.
        queued = true;
    });
    std::atomic<bool> cancelled{false};
    QPointer<QWidget> owner(viewer.get());
    auto shown = std::async(
        std::launch::async, [&] { return prompt.Show(owner, QStringLiteral("x"), 16, cancelled); });
    // The box waits in the UI thread's queue, which does not run until the viewer is gone.
    const auto end = std::chrono::steady_clock::now() + 5s;
    // Sleeps instead of using PumpUntil, which would process the request while the viewer still
    // exists.
    while (!queued && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(queued);
    viewer.reset();
    ASSERT_TRUE(PumpUntil(shown));
    // The worker is released with true, as after a closed box, even though none was shown; without
    // that it would wait for ever on a viewer that is gone.
    EXPECT_TRUE(shown.get());
    EXPECT_TRUE(m_shown.empty());
}

} // namespace
} // namespace tovi
