#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include <QColor>
#include <QRect>
#include <QSize>
#include <QString>

#include "capture/DeferredDraw.h"
#include "capture/PictureBody.h"
#include "platform/image/DrawingSurface.h"

namespace tovi {

struct DecodedPicture;

/// Everything one tile shows on the shared surface: the status mark, texts, the banner and the
/// pictures, drawn no faster than the screen shows them (a picture may be held and drawn later).
///
/// Threads: SetTileRect may be called from any thread. Every other method is called by the
/// tile's worker thread only. The drawing itself runs on the worker's thread or on the held
/// picture's timer thread (after Finish: on SetTileRect's caller's), always under the one
/// drawing lock; the fields marked "drawing's own" are touched under that lock only. Nothing
/// else of capture runs on the timer thread.
class TilePainter final {
public:
    /// What a picture was drawn from and how, to tell an unchanged picture.
    struct PictureKey {
        PictureBody::Digest digest{};
        std::uint64_t size = 0;
        int zoom = 0;
        int panX = 0;
        int panY = 0;
        bool operator==(const PictureKey&) const = default;
    };

    TilePainter(std::shared_ptr<DrawingSurface> dc, const QRect& tile);
    ~TilePainter(); // Finish(false)
    TilePainter(const TilePainter&) = delete;
    TilePainter& operator=(const TilePainter&) = delete;

    /// The tile's new place: what it shows is drawn there again soon (on the timer thread), also
    /// when no new picture comes; later steps draw there. Any thread.
    void SetTileRect(const QRect& tile);

    void DrawStatusMark(const QColor& colour);
    /// A text over the tile; a picture held back is forgotten, so it cannot cover the text.
    void DrawTileText(const QString& text, bool fillFirst);
    /// The banner over the tile's bottom edge. Empty: the banner goes and the picture showing
    /// comes back under where it was. A text drawn without fill (the loading text) goes under a
    /// banner.
    void ShowBanner(const QString& text);
    /// The picture of key is showing (or held to be shown) as it was drawn: nothing to do.
    bool IsShowing(const PictureKey& key) const;
    /// Decodes bytes at the scale the tile needs now (the worker's verdict); nullopt when they
    /// do not decode whole.
    std::optional<DecodedPicture> Decode(std::span<const std::uint8_t> bytes, int zoom, int panX, int panY);
    /// Draws the decoded picture now, or holds it for the screen's next refresh. bytes are kept
    /// to decode again should the tile grow.
    void ShowPicture(const PictureKey& key, std::shared_ptr<const std::vector<std::uint8_t>> bytes,
        DecodedPicture picture);
    /// How the camera's pictures are turned to be drawn; set before the worker starts.
    void SetTurn(PictureTurn turn) { m_turn = turn; }
    /// Draws a held picture now when asked, and ends the timer thread.
    void Finish(bool drawHeld);

private:
    using Bytes = std::vector<std::uint8_t>;
    struct Shown {
        std::shared_ptr<const Bytes> bytes;
        std::shared_ptr<const DecodedPicture> picture;
        int zoom = 0;
        int panX = 0;
        int panY = 0;
    };

    /// The tile as last set, and whether it changed since the drawing last took it.
    QRect TakeTile(bool& changed);
    /// Drawing's own: the tile's new place, with all it shows, when it moved.
    void ApplyTileChange();
    void RedrawAll(const QRect& tile);
    void DrawPicture(const Shown& shown);
    /// Stretches the picture into the tile, decoded again from its bytes when the tile now needs
    /// more of it; false when it cannot be drawn.
    bool StretchInto(const QRect& tile, Shown& shown);
    QRect DrawnDestination() const;

    const std::shared_ptr<DrawingSurface> m_pDC;
    DrawingSurface::WatchId m_watch = DrawingSurface::kNoWatch;

    mutable std::mutex m_tileGuard;
    QRect m_rcTile;                // under m_tileGuard
    std::uint64_t m_nTileSets = 0; // under m_tileGuard: how often SetTileRect was called
    QSize m_lastCover; // under m_tileGuard: what the last picture needed of the decoder (device pixels)

    DeferredDraw m_draw;
    // Drawing's own.
    std::uint64_t m_nTileSetsDrawn = 0;
    QRect m_rcDrawing;       // the tile the drawing last took
    int m_nBannerHeight = 0; // the banner's height over the tile's bottom edge
    QString m_strBanner;
    QString m_strText;               // the text showing instead of a picture, empty for none
    bool m_bTextProvisional = false; // m_strText waits for a picture ("Загрузка..."): a banner ends it
    Shown m_shown;                   // the picture showing
    PictureTurn m_turn;              // set before the worker starts, then only read

    mutable std::mutex m_drawnGuard;
    QRect m_drawnDestination; // where the last picture went; under m_drawnGuard

    // The worker thread's own.
    bool m_bKnown = false;
    PictureKey m_lastDrawn; // what was last drawn or held, when m_bKnown
    DrawingSurface::MarkMemo m_markMemo;
    std::atomic<QRgb> m_markColour{qRgb(255, 0, 0)}; // for the timer thread's redraw
};

} // namespace tovi
