#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include "capture/TileNumbers.h"

namespace tovi {

class CameraRecord;
class CameraTable;

enum class LayoutKind { None, Single, TwoPlusOne, Grid };

/// One tile of a layout: its number, its rectangle in the drawing area and the record it shows
/// (-1: none, the tile stays black).
struct Tile {
    int number = kTileSingle;
    QRect rect;
    std::int32_t camera = -1;
};

/// A layout as a value: what a start lays out, and nothing that runs.
struct TileLayout {
    LayoutKind kind = LayoutKind::None;
    std::vector<Tile> tiles;
};

/// The single view: one tile over the whole drawing area.
TileLayout SingleLayout(QSize area, std::int32_t camera);
/// The 2+1 view on its three cameras (top left, top right, bottom).
TileLayout TwoPlusOneLayout(QSize area, const std::array<std::int32_t, 3>& cameras);
/// The side of the smallest square grid of 2, 3 or 4 that holds that many tiles (at most 4).
int GridSide(int count);
/// Equal tiles in reading order for the first kGridMaxTiles cameras; what the division leaves
/// over stays black at the right and the bottom.
TileLayout GridLayout(QSize area, std::span<const std::int32_t> cameras);

/// The same tiles (numbers and cameras) laid out again on a drawing area of another size.
TileLayout ResizedLayout(const TileLayout& layout, QSize area);

/// The rectangle of a tile in a drawing area of the given size; right and bottom exclusive,
/// so QRect's own right()/bottom() are one less. Divisions drop the fraction.
QRect TileRect(int tile, QSize client);

/// "http://" + address + "/" + picture path, as typed: nothing is trimmed or escaped here,
/// the worker's URL split decides what is usable. An address that starts with "http://" or
/// "https://" brings its own scheme; a host name beyond ASCII goes in its ASCII form; an address
/// that holds a path gets no "/" when the picture path is empty.
QString CameraUrl(const CameraRecord& record);

/// The viewer's title: the program and the cameras a layout shows; for a group's grid the
/// group's name and how many of its groupCameras were left out.
QString LayoutTitle(
    const TileLayout& layout, const CameraTable& cameras, const QString& group, std::size_t groupCameras);

/// The record at an index, or none when the index lies outside the table.
const CameraRecord* RecordAt(const CameraTable& cameras, int index);

/// The names of the camera records in table order; groups have no entry.
QStringList CameraListNames(const CameraTable& cameras);

/// The list position to select for the current record: the last camera whose name equals the
/// current record's name ignoring letter case; 0 when none does.
int CameraListSelection(const CameraTable& cameras, int currentIndex);

/// The table index of the camera at a list position, or none.
std::optional<int> CameraListRecord(const CameraTable& cameras, int position);

} // namespace tovi
