/*
 * Holds the caller for a given time in nested event loops, so timers and repaints still run while
 * an application-wide filter swallows user input.
 */
#include "viewer/StopWait.h"

#include <chrono>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

namespace tovi {

namespace {

/// What a user does with the keyboard, the mouse, a pen or a finger.
bool IsUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::InputMethod:
    case QEvent::NativeGesture:
    case QEvent::Gesture:
        return true;
    default:
        return false;
    }
}

} // namespace

StopWait::StopWait(QWidget& window)
    : QObject(&window)
    , m_window(window)
{
}

// With ms at zero or below no loop runs and started is not called.
void StopWait::Run(int ms, const std::function<void()>& started)
{
    m_bWaiting = true;
    m_window.setCursor(Qt::WaitCursor);
    QCoreApplication::instance()->installEventFilter(this);
    QElapsedTimer elapsed;
    elapsed.start();
    bool first = true;
    // A loop that ends early is followed by another for the rest: with ms 500 and 480 elapsed,
    // left is 20.
    for (qint64 left = ms; left > 0; left = ms - elapsed.elapsed()) {
        QEventLoop loop;
        QTimer::singleShot(std::chrono::milliseconds(left), Qt::PreciseTimer, &loop, &QEventLoop::quit);
        // Queued rather than called directly, so started runs inside the first loop, with the
        // filter already in place.
        if (first && started)
            QTimer::singleShot(0, &loop, started);
        first = false;
        loop.exec();
    }
    QCoreApplication::instance()->removeEventFilter(this);
    m_window.unsetCursor();
    m_bWaiting = false;
}

bool StopWait::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true drops the event before its receiver sees it. A close request is not among the
    // input types, so it still reaches the window during the wait.
    if (m_bWaiting && IsUserInput(event->type()))
        return true;
    return QObject::eventFilter(watched, event);
}

} // namespace tovi
