#pragma once

#include <functional>

#include <QObject>

class QWidget;

namespace tovi {

/// The stop wait: after their stop flags are raised the workers get this long to finish the
/// cycle in progress. Painting and timers go on, so the window never freezes, but user input to
/// any window is dropped rather than held: input held back would be delivered afterwards, and a
/// burst of taps would go on running commands for minutes. GUI thread only.
class StopWait final : public QObject {
public:
    explicit StopWait(QWidget& window);

    /// Waits ms with the busy cursor on the window; started (if any) is called once from inside
    /// the wait.
    void Run(int ms, const std::function<void()>& started);
    bool IsWaiting() const { return m_bWaiting; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_window;
    bool m_bWaiting = false;
};

} // namespace tovi
