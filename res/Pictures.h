#pragma once

#include <span>

#include <QIcon>
#include <QPixmap>

class QPainter;

#include "res/Numbers.h"

// Every picture of the program, drawn in code so that it stays crisp at any device pixel ratio.
// Unknown numbers give a null icon or pixmap; callers treat that as "picture cannot be loaded".
// GUI thread only, with a QGuiApplication running (the pictures are pixmaps).
namespace tovi {

/// Icon 128, 136 or 137 with pixmaps at 1x and 2x (icon 128 also at 32, 48 and 64 pixels for
/// window managers); null for any other number.
QIcon ToviIcon(int id);

/// Icon 128, 136 or 137 drawn for side x side device pixels (ratio 1), e.g. for the installed
/// icon theme; null for any other number or a side outside 1..512.
QPixmap IconPixmap(int id, int side);

/// Draws icon 128, 136 or 137 with painter into (0, 0, side, side) of any paint device (an SVG
/// generator for the scalable icon); false, drawing nothing, for any other number.
bool PaintIcon(int id, QPainter& painter, int side);

/// Picture of a toolbar button by its command number (toolbars 133, 150, 177), 16 x 16 logical
/// pixels with pixmaps at 1x and 2x; null for a command that has no button.
QIcon ToolbarIcon(int command);

/// Bitmap 164, 174 or 175 at its logical size, rendered for the given device pixel ratio
/// (the pixmap carries that ratio); null for any other number or a ratio outside (0, 8].
QPixmap Bitmap(int id, qreal dpr = 1);

/// Command numbers of a toolbar's buttons, in bar order; empty for an unknown toolbar.
std::span<const int> ToolbarButtons(int toolbar);

} // namespace tovi
