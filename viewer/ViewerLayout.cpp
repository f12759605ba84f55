#include "viewer/ViewerLayout.h"

#include <algorithm>

#include "platform/system/Utf16Text.h"
#include "store/CameraRecord.h"
#include "store/CameraTable.h"

namespace tovi {

namespace {

QRect FromEdges(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

} // namespace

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
    const int count = std::min<int>(static_cast<int>(cameras.size()), kGridMaxTiles);
    const int side = GridSide(count);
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

QString CameraUrl(const CameraRecord& record)
{
    return QStringLiteral("http://") + ToQString(record.Address()) + QLatin1Char('/')
        + ToQString(record.JpegPath());
}

const CameraRecord* RecordAt(const CameraTable& cameras, int index)
{
    if (index < 0 || index >= cameras.Count())
        return nullptr;
    return &cameras.At(index);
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
    for (std::int32_t i = 0; i < cameras.Count(); ++i) {
        if (!cameras.At(i).IsCamera())
            continue;
        if (ToQString(cameras.At(i).Name()).compare(wanted, Qt::CaseInsensitive) == 0)
            selection = position;
        ++position;
    }
    return selection;
}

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
