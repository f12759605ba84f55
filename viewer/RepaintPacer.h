#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QElapsedTimer>
#include <QRect>

class QTimer;
class QWidget;

namespace tovi {

class DrawingSurface;

/// Holds the window's repaints to the screen's refresh: a camera answering in a millisecond would
/// otherwise repaint thousands of times a second what nobody can see. Each tile's pictures keep
/// a clock of their own, and changes of any kind one more, so one tile's change never holds
/// another's picture back for a whole interval, and each tile gets at most one picture per
/// refresh. GUI thread only.
class RepaintPacer final {
public:
    /// tiles: the rectangles repaints go by (surface coordinates).
    RepaintPacer(QWidget& window, std::function<std::vector<QRect>()> tiles);

    /// The surface repaints come from from now on; the clocks start again.
    void SetSurface(std::shared_ptr<DrawingSurface> surface);
    /// The surface has changed pixels: they are repainted now or at the next refresh.
    void Changed();

private:
    void RepaintChanged();

    QWidget& m_window;
    std::function<std::vector<QRect>()> m_tiles;
    std::shared_ptr<DrawingSurface> m_pSurface;
    QTimer* m_pTimer;            // holds the next repaint until the screen can show it
    QElapsedTimer m_lastRepaint; // of any change
    struct TileClock {
        std::uint64_t shown = 0;   // the tile's pictures as of its last repaint with a new one
        QElapsedTimer lastRepaint; // that repaint
    };
    std::vector<TileClock> m_tileClocks; // one per tiles() rectangle
};

} // namespace tovi
