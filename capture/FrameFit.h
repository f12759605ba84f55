#pragma once

#include <optional>

#include <QRect>
#include <QSize>

#include "platform/image/PictureTurn.h"

namespace tovi {

/// Where a picture goes in its tile and which part of it is drawn.
struct FrameFit {
    QRect source;      ///< in the picture's pixels, inside the picture
    QRect destination; ///< on the surface; not clipped to the tile
};

/// The unclipped fit: the picture fills the tile's height when the tile is wider than high,
/// else its width, centred, with a 9-pixel band left on every side; when that way would not
/// hold the whole picture, the other way is taken. The source is the picture less `zoom` rows
/// at the top and bottom and as many columns in the picture's proportion at each side,
/// shifted by the pan (panX also in proportion). Single precision and truncation for the fit.
FrameFit FitFrameRaw(const QRect& tile, QSize picture, int zoom, int panX, int panY);

/// FitFrameRaw with the source clipped to the picture and the destination cut down to match,
/// so a crop reaching past an edge draws only the part that exists. nullopt when nothing
/// is left to draw.
std::optional<FrameFit> FitFrame(const QRect& tile, QSize picture, int zoom, int panX, int panY);

/// FitFrame for a picture drawn turned: fitted, zoomed and panned as the picture a user sees,
/// of the turned size; the source is in the turned picture's pixels (what the stretch takes).
std::optional<FrameFit> FitTurnedFrame(
    const QRect& tile, QSize picture, PictureTurn turn, int zoom, int panX, int panY);

/// The size a decoder must still cover so that `fit` is drawn from at least one picture pixel
/// per surface pixel.
QSize CoverSize(const FrameFit& fit, QSize picture);
/// CoverSize of a turned fit, in the camera's own orientation (what the decoder is asked for).
QSize CoverSize(const FrameFit& fit, QSize picture, PictureTurn turn);

} // namespace tovi
