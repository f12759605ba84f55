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

/// The shape of a group's wall (a layout of kind Grid): the square grids, or one big tile among
/// small ones.
enum class WallShape { Grid, OnePlusFive, OnePlusSeven };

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
/// As above on a grid of that side whatever the count (a wall's page keeps its wall's grid).
TileLayout GridLayout(QSize area, std::span<const std::int32_t> cameras, int side);
/// One big tile of (side - 1) x (side - 1) cells at the top left of a side x side grid, the
/// small tiles down the right column and then along the bottom row: 1+5 on 3, 1+7 on 4. The
/// cells are the grid's, so every tile keeps the area's proportions.
TileLayout BigTileLayout(QSize area, std::span<const std::int32_t> cameras, int side);
/// The tiles a wall of that shape holds: 16, 6, 8.
int WallCapacity(WallShape shape);
/// The wall of that shape on cameras, its first WallCapacity of them; a grid takes the side of
/// the grid a full page needs when fullSide is set, else the one its cameras need.
TileLayout WallLayout(WallShape shape, QSize area, std::span<const std::int32_t> cameras, bool fullSide);
/// "grid", "1+5", "1+7" and back; nullopt for any other text.
QString WallShapeName(WallShape shape);
std::optional<WallShape> WallShapeOfName(const QString& name);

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

/// The viewer's title: the program and the cameras a layout shows; for a group's wall the
/// group's name and, when it has more than one page, which page shows (page from 0).
QString LayoutTitle(
    const TileLayout& layout, const CameraTable& cameras, const QString& group, int page, int pages);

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
