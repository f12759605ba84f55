#pragma once

#include <QImage>
#include <QPoint>

namespace tovi::bench {

/// A picture's number drawn into its middle as a flat grey block, so that the receiving side of
/// a benchmark can tell from the window which picture it carries (JPEG and scaling keep a flat
/// block's middle).
inline constexpr int kStamps = 24;

/// Draws number (0..kStamps-1) into the middle of picture.
void DrawStamp(QImage& picture, int number);
/// The number whose block holds pixel, or -1.
int StampOf(QRgb pixel);

} // namespace tovi::bench
