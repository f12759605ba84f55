#pragma once

#include <QImage>
#include <QRect>

namespace tovi::bench {

/// A picture enlarged by duplicating pixels shows as aligned 2x2 blocks of one colour: sharp
/// when fewer than half of the aligned 2x2 blocks of a 64x64 crop around centre (device
/// pixels) are of one colour.
bool IsSharp(const QImage& image, const QPoint& centre);

} // namespace tovi::bench
