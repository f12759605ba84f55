/*
 * Computes where tiles go, as plain values: an area and camera indexes become a TileLayout, and
 * nothing is started or drawn. The single and 2+1 views take their rectangles from TileRect by
 * tile number, while walls are counted out in cells of one size. The remaining functions read
 * camera records to build a picture URL, the window title, and the mapping between table indexes
 * and positions in a list that leaves groups out.
 */
#include "viewer/ViewerLayout.h"

#include <algorithm>

#include <QUrl>

#include "platform/system/Utf16Text.h"
#include "platform/ui/StringTable.h"
#include "res/Numbers.h"
#include "store/CameraRecord.h"
#include "store/CameraTable.h"

namespace tovi {

namespace {

// The two-point QRect constructor takes both corners as inside the rectangle, hence the -1: edges
// 0 and 100 give a width of 100 and a right() of 99.
QRect FromEdges(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

} // namespace

// Neighbours share the same computed edge, so rounding leaves no gap: in an area of 641 x 480 the
// top left tile is 320 wide, the top right 321, and the bottom tile starts at 160. Any number
// other than the three named ones gets the whole area.
QRect TileRect(int tile, QSize client)
{
    const int w = client.width();
    const int h = client.height();
    switch (tile) {
    case kTileTopLeft:
        return FromEdges(0, 0, w / 2, h / 3);
    case kTileTopRight:
        return FromEdges(w / 2, 0, w, h / 3);
    case kTileBottom:
        return FromEdges(0, h / 3, w, h);
    default:
        return FromEdges(0, 0, w, h);
    }
}

TileLayout SingleLayout(QSize area, std::int32_t camera)
{
    return TileLayout{LayoutKind::Single, {Tile{kTileSingle, TileRect(kTileSingle, area), camera}}};
}

TileLayout TwoPlusOneLayout(QSize area, const std::array<std::int32_t, 3>& cameras)
{
    TileLayout layout{LayoutKind::TwoPlusOne, {}};
    for (int i = 0; i < 3; ++i) {
        // Counting up from kTileTopLeft needs the top left, top right and bottom numbers to be
        // consecutive, in the order of the cameras.
        const int number = kTileTopLeft + i;
        layout.tiles.push_back(Tile{number, TileRect(number, area), cameras[static_cast<std::size_t>(i)]});
    }
    return layout;
}

int GridSide(int count)
{
    if (count <= 4)
        return 2;
    return count <= 9 ? 3 : 4;
}

TileLayout GridLayout(QSize area, std::span<const std::int32_t> cameras)
{
    return GridLayout(
        area, cameras, GridSide(std::min<int>(static_cast<int>(cameras.size()), kGridMaxTiles)));
}

TileLayout GridLayout(QSize area, std::span<const std::int32_t> cameras, int side)
{
    const int count = std::min<int>(static_cast<int>(cameras.size()), side * side);
    // With a width of 1000 and a side of 3 the cells are 333 wide, and one pixel column at the
    // right belongs to no tile.
    const int w = area.width() / side;
    const int h = area.height() / side;
    TileLayout layout{LayoutKind::Grid, {}};
    for (int i = 0; i < count; ++i) {
        const int column = i % side;
        const int row = i / side;
        layout.tiles.push_back(
            Tile{kTileGridFirst + i, QRect(column * w, row * h, w, h), cameras[static_cast<std::size_t>(i)]});
    }
    return layout;
}

TileLayout BigTileLayout(QSize area, std::span<const std::int32_t> cameras, int side)
{
    const int big = side - 1;
    // One big tile, side - 1 small ones at the right and side along the bottom make 2 * side
    // tiles; cameras beyond that are left out.
    const int count = std::min<int>(static_cast<int>(cameras.size()), 2 * side);
    const int w = area.width() / side;
    const int h = area.height() / side;
    TileLayout layout{LayoutKind::Grid, {}};
    for (int i = 0; i < count; ++i) {
        // On side 4 the big tile covers 3 x 3 cells; tiles 1 to 3 go down the right column in rows
        // 0 to 2, and tiles 4 to 7 fill the bottom row from column 0 to 3, the corner included.
        QRect rect(0, 0, big * w, big * h);
        if (i > 0 && i <= big)
            rect = QRect(big * w, (i - 1) * h, w, h);
        else if (i > big)
            rect = QRect((i - big - 1) * w, big * h, w, h);
        layout.tiles.push_back(Tile{kTileGridFirst + i, rect, cameras[static_cast<std::size_t>(i)]});
    }
    return layout;
}

int WallCapacity(WallShape shape)
{
    switch (shape) {
    case WallShape::OnePlusFive:
        return 6;
    case WallShape::OnePlusSeven:
        return 8;
    case WallShape::Grid:
        break;
    }
    return kGridMaxTiles;
}

TileLayout WallLayout(WallShape shape, QSize area, std::span<const std::int32_t> cameras, bool fullSide)
{
    switch (shape) {
    case WallShape::OnePlusFive:
        return BigTileLayout(area, cameras, 3);
    case WallShape::OnePlusSeven:
        return BigTileLayout(area, cameras, 4);
    case WallShape::Grid:
        break;
    }
    // Keeps the tile size steady between pages: a last page with two cameras uses the cells of a
    // full page instead of growing to a 2 x 2 grid.
    if (fullSide)
        return GridLayout(area, cameras, GridSide(kGridMaxTiles));
    return GridLayout(area, cameras);
}

QString WallShapeName(WallShape shape)
{
    switch (shape) {
    case WallShape::OnePlusFive:
        return QStringLiteral("1+5");
    case WallShape::OnePlusSeven:
        return QStringLiteral("1+7");
    case WallShape::Grid:
        break;
    }
    return QStringLiteral("grid");
}

std::optional<WallShape> WallShapeOfName(const QString& name)
{
    // Compares against WallShapeName itself, so the two directions cannot drift apart. A new shape
    // must be added to this list to be recognised; the match is case-sensitive.
    for (WallShape shape : {WallShape::Grid, WallShape::OnePlusFive, WallShape::OnePlusSeven}) {
        if (name == WallShapeName(shape))
            return shape;
    }
    return std::nullopt;
}

QString CameraUrl(const CameraRecord& record)
{
    const QString address = ToQString(record.Address());
    const QString path = ToQString(record.JpegPath());
    const bool hasScheme = address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    QString url = hasScheme ? address : QStringLiteral("http://") + address;

    const qsizetype hostStart = url.indexOf(QLatin1String("//")) + 2;
    qsizetype authorityEnd = url.indexOf(QLatin1Char('/'), hostStart);
    const bool holdsPath = authorityEnd >= 0;
    if (!holdsPath)
        authorityEnd = url.size();
    // A name in letters beyond ASCII travels in its ASCII form; one Qt cannot convert is left
    // for the split to refuse.
    const QString authority = url.mid(hostStart, authorityEnd - hostStart);
    // An address in brackets is an IPv6 literal, whose own colons would be mistaken below for the
    // one before a port.
    if (!authority.startsWith(QLatin1Char('['))
        && std::any_of(authority.begin(), authority.end(), [](QChar c) { return c.unicode() > 0x7f; })) {
        const qsizetype colon = authority.lastIndexOf(QLatin1Char(':'));
        const QString host = colon >= 0 ? authority.left(colon) : authority;
        const QByteArray ace = QUrl::toAce(host, QUrl::AceProcessingOption::IgnoreIDNWhitelist);
        // Only the host part is replaced, so a port after it stays. The replacement can change the
        // length, which makes authorityEnd stale; it is not used after this.
        if (!ace.isEmpty())
            url.replace(hostStart, host.size(), QString::fromLatin1(ace));
    }
    // An address copied whole from a browser already names its picture.
    if (holdsPath && path.isEmpty())
        return url;
    return url + QLatin1Char('/') + path;
}

const CameraRecord* RecordAt(const CameraTable& cameras, int index)
{
    // The camera index -1 of a black tile also ends here, so callers can pass a tile's camera
    // unchecked.
    if (index < 0 || index >= cameras.Count())
        return nullptr;
    return &cameras.At(index);
}

TileLayout ResizedLayout(const TileLayout& layout, QSize area)
{
    if (layout.kind == LayoutKind::Grid) {
        std::vector<std::int32_t> cameras;
        for (const Tile& tile : layout.tiles)
            cameras.push_back(tile.camera);
        return GridLayout(area, cameras);
    }
    // The single view and the 2+1 view place their tiles by number.
    TileLayout resized = layout;
    for (Tile& tile : resized.tiles)
        tile.rect = TileRect(tile.number, area);
    return resized;
}

QString LayoutTitle(
    const TileLayout& layout, const CameraTable& cameras, const QString& group, int page, int pages)
{
    QStringList names;
    for (const Tile& tile : layout.tiles) {
        if (const CameraRecord* record = RecordAt(cameras, tile.camera))
            names << ToQString(record->Name());
    }
    // A wall is named by its group, so the camera names gathered above are dropped. Page 0 of 3 is
    // shown with the numbers 1 and 3.
    if (layout.kind == LayoutKind::Grid) {
        names = QStringList{group};
        if (pages > 1)
            names << LoadString(str::PageOf).arg(page + 1).arg(pages);
    }
    const QString program = QStringLiteral("Tovi+");
    return names.isEmpty() ? program : program + QStringLiteral(" — ") + names.join(QStringLiteral(", "));
}

QStringList CameraListNames(const CameraTable& cameras)
{
    QStringList names;
    for (std::int32_t i = 0; i < cameras.Count(); ++i) {
        if (cameras.At(i).IsCamera())
            names.append(ToQString(cameras.At(i).Name()));
    }
    return names;
}

int CameraListSelection(const CameraTable& cameras, int currentIndex)
{
    const CameraRecord* current = RecordAt(cameras, currentIndex);
    if (!current)
        return 0;
    const QString wanted = ToQString(current->Name());
    int selection = 0;
    int position = 0;
    // The loop does not stop at a match, which is why the last of several equal names wins. The
    // position advances on cameras only: with a camera, a group and a camera in the table, the
    // record at index 2 is at position 1.
    for (std::int32_t i = 0; i < cameras.Count(); ++i) {
        if (!cameras.At(i).IsCamera())
            continue;
        if (ToQString(cameras.At(i).Name()).compare(wanted, Qt::CaseInsensitive) == 0)
            selection = position;
        ++position;
    }
    return selection;
}

// Counts cameras the way CameraListNames lists them, so position 1 in a table of camera, group,
// camera gives index 2. A position past the last camera gives none.
std::optional<int> CameraListRecord(const CameraTable& cameras, int position)
{
    if (position < 0)
        return std::nullopt;
    int seen = 0;
    for (std::int32_t i = 0; i < cameras.Count(); ++i) {
        if (!cameras.At(i).IsCamera())
            continue;
        if (seen == position)
            return i;
        ++seen;
    }
    return std::nullopt;
}

} // namespace tovi
