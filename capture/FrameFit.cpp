#include "capture/FrameFit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tovi {

namespace {

constexpr int kInset = 9;

int Clamp(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, INT32_MIN / 2, INT32_MAX / 2));
}

} // namespace

FrameFit FitFrameRaw(const QRect& tile, QSize picture, int zoom, int panX, int panY)
{
    if (picture.width() <= 0 || picture.height() <= 0)
        return {};
    const int left = tile.left();
    const int top = tile.top();
    const int width = tile.width();
    const int height = tile.height();
    const float r = static_cast<float>(picture.height()) / static_cast<float>(picture.width());
    int x = left;
    int y = top;
    int w = width;
    int h = height;
    // The way the tile's shape suggests is kept wherever it fits the whole picture, so such
    // pictures land exactly where they always did; a picture relatively wider (or taller) than
    // the tile takes the other way instead of spilling over the tile's edges.
    const float across = static_cast<float>(height) / r;
    const float down = static_cast<float>(width) * r;
    bool fillHeight = height < width;
    // Compared before truncation (a truncated side exceeds the tile's once it reaches one more).
    if (fillHeight && across >= static_cast<float>(width) + 1.0f)
        fillHeight = false;
    else if (!fillHeight && down >= static_cast<float>(height) + 1.0f)
        fillHeight = true;
    if (fillHeight) {
        w = static_cast<int>(across);
        x = left + width / 2 - static_cast<int>(across * 0.5f);
    } else {
        h = static_cast<int>(down);
        y = top + height / 2 - static_cast<int>(down * 0.5f);
    }
    FrameFit fit;
    fit.destination = QRect(x + kInset, y + kInset, w - 2 * kInset, h - 2 * kInset);
    // The zoom and the pan count rows; across they count in the picture's proportion, so the
    // crop keeps the picture's shape and zooming only enlarges.
    const std::int64_t bw = picture.width();
    const std::int64_t bh = picture.height();
    const auto columns = [&](std::int64_t rows) {
        const std::int64_t scaled = rows * bw;
        return scaled >= 0 ? (scaled + bh / 2) / bh : -((-scaled + bh / 2) / bh);
    };
    const std::int64_t z = zoom;
    const std::int64_t sourceLeft = columns(z - panX);
    const std::int64_t sourceRight = bw - columns(z + panX);
    fit.source
        = QRect(Clamp(sourceLeft), Clamp(z - panY), Clamp(sourceRight - sourceLeft), Clamp(bh - 2 * z));
    return fit;
}

std::optional<FrameFit> FitFrame(const QRect& tile, QSize picture, int zoom, int panX, int panY)
{
    const FrameFit raw = FitFrameRaw(tile, picture, zoom, panX, panY);
    const QRect& s = raw.source;
    const QRect& d = raw.destination;
    if (s.width() <= 0 || s.height() <= 0 || d.width() <= 0 || d.height() <= 0)
        return std::nullopt;
    // Clip the source to the picture and take the same share off the destination.
    const std::int64_t x0 = std::max(s.left(), 0);
    const std::int64_t y0 = std::max(s.top(), 0);
    const std::int64_t x1 = std::min<std::int64_t>(std::int64_t{s.left()} + s.width(), picture.width());
    const std::int64_t y1 = std::min<std::int64_t>(std::int64_t{s.top()} + s.height(), picture.height());
    if (x1 <= x0 || y1 <= y0)
        return std::nullopt;
    const auto mapX = [&](std::int64_t sx) {
        return d.left() + static_cast<int>((sx - s.left()) * d.width() / s.width());
    };
    const auto mapY = [&](std::int64_t sy) {
        return d.top() + static_cast<int>((sy - s.top()) * d.height() / s.height());
    };
    const int dx0 = mapX(x0);
    const int dx1 = mapX(x1);
    const int dy0 = mapY(y0);
    const int dy1 = mapY(y1);
    if (dx1 <= dx0 || dy1 <= dy0)
        return std::nullopt;
    FrameFit fit;
    fit.source = QRect(
        static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0));
    fit.destination = QRect(dx0, dy0, dx1 - dx0, dy1 - dy0);
    return fit;
}

std::optional<FrameFit> FitTurnedFrame(
    const QRect& tile, QSize picture, PictureTurn turn, int zoom, int panX, int panY)
{
    return FitFrame(tile, TurnedSize(picture, turn), zoom, panX, panY);
}

QSize CoverSize(const FrameFit& fit, QSize picture, PictureTurn turn)
{
    return TurnedSize(CoverSize(fit, TurnedSize(picture, turn)), turn);
}

QSize CoverSize(const FrameFit& fit, QSize picture)
{
    if (fit.source.isEmpty() || fit.destination.isEmpty())
        return picture;
    const auto need = [](int dest, int source, int whole) {
        const std::int64_t value = (std::int64_t{dest} * whole + source - 1) / source;
        return static_cast<int>(std::min<std::int64_t>(value, whole));
    };
    return QSize(need(fit.destination.width(), fit.source.width(), picture.width()),
        need(fit.destination.height(), fit.source.height(), picture.height()));
}

} // namespace tovi
