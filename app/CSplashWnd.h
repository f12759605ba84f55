#pragma once

#include <cstdint>

#include <QPixmap>
#include <QWidget>

class QEvent;

namespace tovi {

/// The small borderless window with the splash picture, shown once at start-up for a while or
/// until the first key or mouse-button press anywhere in the program, which it swallows.
class CSplashWnd final : public QWidget {
    Q_OBJECT
public:
    /// Opens the splash with the picture for duration ms, centred on owner, unless one is open.
    /// Without the picture nothing is shown.
    static void ShowSplash(std::uint32_t bitmapId, std::uint32_t duration, QWidget* owner);
    /// True when event was a press that closed the splash and must not be delivered.
    static bool FilterInput(QEvent* event);
    /// The splash on the screen, or null.
    static CSplashWnd* Current() { return s_pSplash; }

    /// Loads the picture and creates the window; false when the picture cannot be loaded.
    bool CreateSplash(QWidget* owner);
    /// Stops the timer and closes the window; the object deletes itself afterwards.
    void HideSplash();

protected:
    /// Keeps the splash above its owner when the owner shows or is activated.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    friend class SplashTest; // reads the picture, time and timer it was shown with

    CSplashWnd();
    ~CSplashWnd() override;

    static CSplashWnd* s_pSplash;

    QPixmap m_bitmap;
    std::uint32_t m_nBitmapId = 0;
    std::uint32_t m_nDuration = 0;
    int m_nTimer = 0;
};

} // namespace tovi
