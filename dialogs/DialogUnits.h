#pragma once

#include <QRect>

class QFontMetrics;

namespace tovi {

/// Dialog units of a template measured in the dialog font: a horizontal unit is a quarter of
/// the font's average character width, a vertical unit an eighth of its height.
class DialogUnits final {
public:
    explicit DialogUnits(const QFontMetrics& metrics);
    DialogUnits(int baseWidth, int baseHeight)
        : m_nBaseWidth(baseWidth)
        , m_nBaseHeight(baseHeight)
    {
    }

    int X(int units) const { return units * m_nBaseWidth / 4; }
    int Y(int units) const { return units * m_nBaseHeight / 8; }
    QRect Map(const QRect& units) const;
    QSize Map(const QSize& units) const;

private:
    int m_nBaseWidth;
    int m_nBaseHeight;
};

} // namespace tovi
