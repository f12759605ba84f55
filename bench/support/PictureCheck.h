#pragma once

#include <QImage>
#include <QRect>

namespace tovi::bench {

/// Something other than one flat colour in the middle of the tile: a picture was drawn there,
/// not only black, a mark or a text.
bool ShowsPicture(const QImage& surface, const QRect& tile);

} // namespace tovi::bench
