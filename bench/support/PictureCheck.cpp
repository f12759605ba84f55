/*
 * Tells a drawn picture from a flat fill by comparing the pixels around a tile's centre.
 */
#include "bench/support/PictureCheck.h"

namespace tovi::bench {

bool ShowsPicture(const QImage& surface, const QRect& tile)
{
    // Clipped so that pixel() stays in range; a centre of (100, 100) gives 92 to 107 both ways.
    const QRect middle = QRect(tile.center() - QPoint(8, 8), QSize(16, 16)) & surface.rect();
    if (middle.isEmpty())
        return false;
    const QRgb first = surface.pixel(middle.topLeft());
    for (int y = middle.top(); y <= middle.bottom(); ++y) {
        for (int x = middle.left(); x <= middle.right(); ++x) {
            if (surface.pixel(x, y) != first)
                return true;
        }
    }
    return false;
}

} // namespace tovi::bench
