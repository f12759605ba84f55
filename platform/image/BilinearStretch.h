#pragma once

#include <QImage>
#include <QRect>
#include <QRectF>

#include "platform/image/PictureTurn.h"

namespace tovi {

/// Which instructions the stretch uses: the fastest the processor has, or SSE2 alone (tests
/// compare the two).
enum class StretchPath { Fastest, Sse2 };

/// Resamples source, a part of picture in its pixels, onto destination in target the way Qt's
/// smooth transform does (bilinear, pixel centres mapped onto each other, the source's edge
/// pixels repeated), writing only the pixels of visible. Both images hold 4 bytes a pixel
/// (RGB32). One thread, SIMD; a plain colour stays exactly that colour.
///
/// Returns false, drawing nothing, when either direction shrinks to less than half: bilinear
/// sampling would then skip source pixels, and the caller needs a filter that averages.
///
/// With a turn, source is in the pixels of the picture as turned (TurnedSize) and the turn is
/// in the sampling: the rows are read as they lie in memory and each destination pixel takes
/// the source pixels the turn puts under it, no turned copy being made.
bool StretchBilinear(const QImage& picture, const QRectF& source, QImage& target, const QRect& destination,
    const QRect& visible, StretchPath path = StretchPath::Fastest, PictureTurn turn = {});

} // namespace tovi
