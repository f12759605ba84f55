#pragma once

#include <QSize>
#include <QString>

namespace tovi {

/// How a camera's picture is turned to be drawn: a quarter turns clockwise, then a mirror left
/// to right of what that gives. Only what is drawn turns; the camera's bytes stay as they came.
struct PictureTurn {
    int degrees = 0; ///< 0, 90, 180 or 270
    bool mirror = false;

    bool IsUpright() const { return degrees == 0 && !mirror; }
    /// A quarter turn: the drawn picture's width is the camera's height.
    bool SwapsSides() const { return degrees == 90 || degrees == 270; }
    friend bool operator==(const PictureTurn&, const PictureTurn&) = default;
};

/// The size of the picture as drawn.
inline QSize TurnedSize(QSize picture, PictureTurn turn)
{
    return turn.SwapsSides() ? picture.transposed() : picture;
}

/// 0, 90, 180 or 270 from any number of degrees a setting may hold: other values are upright.
inline int QuarterTurn(int degrees)
{
    return degrees == 90 || degrees == 180 || degrees == 270 ? degrees : 0;
}

} // namespace tovi
