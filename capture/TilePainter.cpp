#include "capture/TilePainter.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "capture/FrameFit.h"
#include "platform/image/JpegDecoder.h"

namespace tovi {

namespace {

QSize DeviceSize(QSize size, qreal ratio)
{
    return QSize(static_cast<int>(std::ceil(size.width() * ratio)),
        static_cast<int>(std::ceil(size.height() * ratio)));
}

// Decodes at cover (the scale the last picture needed; a picture of another size is decoded
// again at its own). needed: what the fit into tile needs of the decoder, in device pixels.
// The fit, zoom and pan are the turned picture's; the decoder works in the camera's own.
std::optional<DecodedPicture> DecodeCovering(std::span<const std::uint8_t> bytes, const QRect& tile,
    qreal ratio, QSize cover, PictureTurn turn, int zoom, int panX, int panY, QSize& needed)
{
    std::optional<DecodedPicture> picture
        = DecodeJpeg(bytes, cover.isValid() ? cover : DeviceSize(tile.size(), ratio));
    if (!picture)
        return std::nullopt;
    const QSize size(picture->width, picture->height);
    const std::optional<FrameFit> fit = FitTurnedFrame(tile, size, turn, zoom, panX, panY);
    if (!fit)
        return picture;
    needed = DeviceSize(CoverSize(*fit, size, turn), ratio);
    // Enlarged, the decoder is told the size it is stretched to: full size, smooth upsampling.
    // The fit is the turned picture's; the decoder's size is the camera's own way round.
    const QSize destination = DeviceSize(fit->destination.size(), ratio);
    if (destination.width() > fit->source.width() || destination.height() > fit->source.height())
        needed = needed.expandedTo(TurnedSize(destination, turn));
    if (picture->image.width() < std::min(needed.width(), size.width())
        || picture->image.height() < std::min(needed.height(), size.height()))
        picture = DecodeJpeg(bytes, needed);
    return picture;
}

} // namespace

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
        // The new size may want another decoder scale.
        m_lastCover = QSize();
    }
    // A stopped tile (its worker has finished drawing) is drawn at its new place here and now.
    if (!m_draw.Post([this] { ApplyTileChange(); }))
        m_draw.Locked([this] { ApplyTileChange(); });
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
    m_pDC->FillBlack(tile);
    m_nBannerHeight = m_strBanner.isEmpty() ? 0 : DrawingSurface::BannerRect(tile).height();
    if (m_shown.picture)
        StretchInto(tile, m_shown);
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
            // The picture goes back under where the banner was, unless a newer one is on its way.
            if (m_shown.picture && !m_draw.IsHolding())
                StretchInto(m_rcDrawing, m_shown);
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
}

bool TilePainter::IsShowing(const PictureKey& key) const
{
    return m_bKnown && m_lastDrawn == key
        && (m_draw.IsHolding() || m_pDC->IsUntouched(m_watch, DrawnDestination()));
}

std::optional<DecodedPicture> TilePainter::Decode(
    std::span<const std::uint8_t> bytes, int zoom, int panX, int panY)
{
    QRect tile;
    QSize cover;
    {
        std::lock_guard lock(m_tileGuard);
        tile = m_rcTile;
        cover = m_lastCover;
    }
    QSize needed;
    std::optional<DecodedPicture> picture
        = DecodeCovering(bytes, tile, m_pDC->DevicePixelRatio(), cover, m_turn, zoom, panX, panY, needed);
    if (picture && needed.isValid()) {
        std::lock_guard lock(m_tileGuard);
        m_lastCover = needed;
    }
    return picture;
}

void TilePainter::ShowPicture(
    const PictureKey& key, std::shared_ptr<const Bytes> bytes, DecodedPicture picture)
{
    m_bKnown = true;
    m_lastDrawn = key;
    Shown shown{std::move(bytes), std::make_shared<const DecodedPicture>(std::move(picture)), key.zoom,
        key.panX, key.panY};
    // Stretched only when a screen refresh can show it; a newer picture within the same refresh
    // interval takes its place.
    m_draw.Submit(
        [this, shown = std::move(shown)]() mutable { DrawPicture(shown); }, m_pDC->RefreshInterval());
}

void TilePainter::Finish(bool drawHeld)
{
    m_draw.Finish(drawHeld);
}

void TilePainter::DrawPicture(const Shown& shown)
{
    ApplyTileChange();
    Shown drawn = shown;
    if (!StretchInto(m_rcDrawing, drawn))
        return;
    m_shown = std::move(drawn);
    m_strText.clear();
}

QRect TilePainter::DrawnDestination() const
{
    std::lock_guard lock(m_drawnGuard);
    return m_drawnDestination;
}

bool TilePainter::StretchInto(const QRect& tile, Shown& shown)
{
    const qreal ratio = m_pDC->DevicePixelRatio();
    const QSize size(shown.picture->width, shown.picture->height);
    const std::optional<FrameFit> fit
        = FitTurnedFrame(tile, size, m_turn, shown.zoom, shown.panX, shown.panY);
    if (!fit)
        return false;
    // A tile grown since the decode needs more of the picture: decoded again from its bytes.
    const QSize needed = DeviceSize(CoverSize(*fit, size, m_turn), ratio);
    if (shown.bytes
        && (shown.picture->image.width() < std::min(needed.width(), size.width())
            || shown.picture->image.height() < std::min(needed.height(), size.height()))) {
        if (std::optional<DecodedPicture> again = DecodeJpeg(*shown.bytes, needed))
            shown.picture = std::make_shared<const DecodedPicture>(std::move(*again));
    }
    const QImage& image = shown.picture->image;
    // Zoom and pan are in the original picture's pixels; the decoder may have scaled it down.
    const QSize decoded = TurnedSize(image.size(), m_turn);
    const QSize turned = TurnedSize(size, m_turn);
    const double sx = static_cast<double>(decoded.width()) / turned.width();
    const double sy = static_cast<double>(decoded.height()) / turned.height();
    const QRectF source(
        fit->source.x() * sx, fit->source.y() * sy, fit->source.width() * sx, fit->source.height() * sy);
    // The fit may be wider than the tile (a wide picture); nothing is drawn outside the tile.
    // A banner stays over the picture's bottom edge.
    const QRect clip = m_nBannerHeight == 0 ? tile : tile.adjusted(0, 0, 0, -m_nBannerHeight);
    m_pDC->StretchCopy(image, source, fit->destination, clip, m_watch, m_turn);
    std::lock_guard lock(m_drawnGuard);
    m_drawnDestination = fit->destination;
    return true;
}

} // namespace tovi
