#pragma once

namespace tovi {

// Tile numbers, the one set the viewer lays out and the workers draw by.
// 1 the single view; 2 top left, 3 top right, 4 bottom of the 2+1 view.
inline constexpr int kTileSingle = 1;
inline constexpr int kTileTopLeft = 2;
inline constexpr int kTileTopRight = 3;
inline constexpr int kTileBottom = 4;
// The tiles of a group's grid, in reading order from this number on.
inline constexpr int kTileGridFirst = 5;
inline constexpr int kGridMaxTiles = 16;

} // namespace tovi
