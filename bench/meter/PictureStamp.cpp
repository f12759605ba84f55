/*
 * Turns a number into a grey level and back, tolerating small changes of the grey.
 */
#include "bench/meter/PictureStamp.h"

#include <cstdlib>

#include <QPainter>

namespace tovi::bench {
namespace {

constexpr int kStep = 10;
constexpr int kBase = 8;

} // namespace

void DrawStamp(QImage& picture, int number)
{
    const int grey = kBase + kStep * number;
    QRect block(QPoint(), picture.size() / 5);
    block.moveCenter(picture.rect().center());
    QPainter(&picture).fillRect(block, QColor(grey, grey, grey));
}

int StampOf(QRgb pixel)
{
    const int grey = qGreen(pixel);
    // Rounds to the nearest step: grey 111 gives 10, whose exact level is 108; at 112 the distance
    // of 4 is too large.
    const int number = (grey - kBase + kStep / 2) / kStep;
    if (number < 0 || number >= kStamps || std::abs(grey - (kBase + kStep * number)) > kStep / 3)
        return -1;
    return number;
}

} // namespace tovi::bench
