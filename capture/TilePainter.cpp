#include "capture/TilePainter.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "capture/FrameFit.h"
#include "platform/image/JpegDecoder.h"

namespace tovi {

TilePainter::TilePainter(std::shared_ptr<DrawingSurface> dc, const QRect& tile)
    : m_pDC(std::move(dc))
    , m_rcTile(tile)
    , m_rcDrawing(tile)
{
    if (m_pDC)
        m_watch = m_pDC->AddWatch();
}

TilePainter::~TilePainter()
{
    // The timer thread's draws use the fields below; it ends before they do.
    m_draw.Finish(false);
}

void TilePainter::SetTileRect(const QRect& tile)
{
    if (!m_pDC)
        return;
    {
        std::lock_guard lock(m_tileGuard);
        m_rcTile = tile;
        ++m_nTileSets;
    }
    m_draw.Post([this] { ApplyTileChange(); });
}

QRect TilePainter::TakeTile(bool& changed)
{
    std::lock_guard lock(m_tileGuard);
    changed = m_nTileSets != m_nTileSetsDrawn;
    m_nTileSetsDrawn = m_nTileSets;
    return m_rcTile;
}

void TilePainter::ApplyTileChange()
{
    bool changed = false;
    const QRect tile = TakeTile(changed);
    if (changed)
        RedrawAll(tile);
}

void TilePainter::RedrawAll(const QRect& tile)
{
    m_rcDrawing = tile;
    // The new size may want another decoder scale.
    m_lastCover = QSize();
    m_pDC->FillBlack(tile);
    m_nBannerHeight = m_strBanner.isEmpty() ? 0 : DrawingSurface::BannerRect(tile).height();
    if (m_shown.bytes)
        StretchInto(tile, *m_shown.bytes, m_shown.zoom, m_shown.panX, m_shown.panY);
    if (!m_strText.isEmpty())
        m_pDC->DrawTileText(tile, m_strText, false);
    if (!m_strBanner.isEmpty())
        m_pDC->DrawBanner(tile, m_strBanner);
    m_pDC->DrawStatusMark(tile, QColor::fromRgb(m_markColour.load()));
}

void TilePainter::DrawStatusMark(const QColor& colour)
{
    m_markColour = colour.rgb();
    QRect tile;
    {
        std::lock_guard lock(m_tileGuard);
        tile = m_rcTile;
    }
    m_pDC->DrawStatusMark(tile, colour, m_markMemo);
}

void TilePainter::DrawTileText(const QString& text, bool fillFirst)
{
    // A picture held back must not cover the text later.
    m_draw.Cancel();
    m_draw.Locked([this, &text, fillFirst] {
        ApplyTileChange();
        m_pDC->DrawTileText(m_rcDrawing, text, fillFirst);
        m_strText = text;
        m_bTextProvisional = !fillFirst;
        if (fillFirst)
            m_shown = Shown{};
    });
}

void TilePainter::ShowBanner(const QString& text)
{
    // Under the drawing lock, so a picture held back and drawn on the timer's thread sees the
    // banner's height and never covers the banner.
    m_draw.Locked([this, &text] {
        ApplyTileChange();
        const QRect banner = DrawingSurface::BannerRect(m_rcDrawing);
        if (text.isEmpty()) {
            m_nBannerHeight = 0;
            m_pDC->FillBlack(banner);
        } else {
            // "Загрузка..." says a picture is coming; under a banner that says why none comes it
            // would only contradict it.
            if (m_bTextProvisional && !m_strText.isEmpty() && !m_shown.bytes) {
                m_strText.clear();
                m_pDC->FillBlack(m_rcDrawing);
                m_pDC->DrawStatusMark(m_rcDrawing, QColor::fromRgb(m_markColour.load()));
            }
            m_nBannerHeight = banner.height();
            m_pDC->DrawBanner(m_rcDrawing, text);
        }
        m_strBanner = text;
    });
    // The picture goes back under where the banner was.
    if (text.isEmpty())
        m_bKnown = false;
}

bool TilePainter::IsShowing(const PictureKey& key) const
{
    return m_bKnown && m_lastDrawn == key
        && (m_draw.IsHolding() || m_pDC->IsUntouched(m_watch, DrawnDestination()));
}

bool TilePainter::ShowPicture(const PictureKey& key, std::vector<std::uint8_t> bytes)
{
    // An error page or an empty body is no picture; the one showing stays.
    if (!LooksLikeJpeg(bytes))
        return false;
    m_bKnown = true;
    m_lastDrawn = key;
    Shown shown{std::make_shared<const Bytes>(std::move(bytes)), key.zoom, key.panX, key.panY};
    // Decoded and stretched only when a screen refresh can show it; a newer picture within the
    // same refresh interval takes its place.
    m_draw.Submit([this, shown = std::move(shown)] { DrawPicture(shown); }, m_pDC->RefreshInterval());
    return true;
}

void TilePainter::Finish(bool drawHeld)
{
    m_draw.Finish(drawHeld);
}

void TilePainter::DrawPicture(const Shown& shown)
{
    ApplyTileChange();
    if (!StretchInto(m_rcDrawing, *shown.bytes, shown.zoom, shown.panX, shown.panY))
        return;
    m_shown = shown;
    m_strText.clear();
}

QRect TilePainter::DrawnDestination() const
{
    std::lock_guard lock(m_drawnGuard);
    return m_drawnDestination;
}

bool TilePainter::StretchInto(const QRect& tile, const Bytes& bytes, int zoom, int panX, int panY)
{
    // The decoder covers the destination in the surface's device pixels.
    const qreal ratio = m_pDC->DevicePixelRatio();
    const auto device = [ratio](QSize size) {
        return QSize(static_cast<int>(std::ceil(size.width() * ratio)),
            static_cast<int>(std::ceil(size.height() * ratio)));
    };
    // Decode at the scale the last picture needed; a picture of another size is decoded again.
    const QSize cover = m_lastCover.isValid() ? m_lastCover : device(tile.size());
    std::optional<DecodedPicture> picture = DecodeJpeg(bytes, cover);
    if (!picture)
        return false;
    const QSize size(picture->width, picture->height);
    const std::optional<FrameFit> fit = FitFrame(tile, size, zoom, panX, panY);
    if (!fit)
        return false;
    const QSize needed = device(CoverSize(*fit, size));
    if (picture->image.width() < std::min(needed.width(), size.width())
        || picture->image.height() < std::min(needed.height(), size.height())) {
        picture = DecodeJpeg(bytes, needed);
        if (!picture)
            return false;
    }
    m_lastCover = needed;
    // Zoom and pan are in the original picture's pixels; the decoder may have scaled it down.
    const double sx = static_cast<double>(picture->image.width()) / size.width();
    const double sy = static_cast<double>(picture->image.height()) / size.height();
    const QRectF source(
        fit->source.x() * sx, fit->source.y() * sy, fit->source.width() * sx, fit->source.height() * sy);
    // The fit may be wider than the tile (a wide picture); nothing is drawn outside the tile.
    // A banner stays over the picture's bottom edge.
    const QRect clip = m_nBannerHeight == 0 ? tile : tile.adjusted(0, 0, 0, -m_nBannerHeight);
    m_pDC->StretchCopy(picture->image, source, fit->destination, clip, m_watch);
    std::lock_guard lock(m_drawnGuard);
    m_drawnDestination = fit->destination;
    return true;
}

} // namespace tovi
