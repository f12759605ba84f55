/*
 * Tells doubled pixels from real detail by comparing neighbours for exact equality.
 */
#include "bench/meter/Sharpness.h"

namespace tovi::bench {

bool IsSharp(const QImage& image, const QPoint& centre)
{
    const QRect crop = QRect(centre - QPoint(32, 32), QSize(64, 64)) & image.rect();
    int blocks = 0;
    int flat = 0;
    // Starts on an even row, 32 for a crop from 33, to match the blocks' alignment. An empty crop
    // ends up not sharp.
    for (int y = crop.top() & ~1; y + 1 <= crop.bottom(); y += 2) {
        for (int x = crop.left() & ~1; x + 1 <= crop.right(); x += 2) {
            const QRgb p = image.pixel(x, y);
            ++blocks;
            if (image.pixel(x + 1, y) == p && image.pixel(x, y + 1) == p && image.pixel(x + 1, y + 1) == p)
                ++flat;
        }
    }
    return blocks > 0 && flat * 2 < blocks;
}

} // namespace tovi::bench
