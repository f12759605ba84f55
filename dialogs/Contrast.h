#pragma once

#include <QColor>

class QWidget;

namespace tovi {

/// The contrast ratio of two colours as the web's accessibility guidelines define it:
/// (L1 + 0.05) / (L2 + 0.05) of their relative luminances, lighter over darker; 1 to 21.
double ContrastRatio(const QColor& a, const QColor& b);

/// The ratio the guidelines ask of normal-sized text.
inline constexpr double kLegibleContrast = 4.5;

/// text moved toward `towards` just far enough to reach `minimum` against background (its own
/// hue kept as long as possible); text itself when it already does.
QColor LegibleOn(
    const QColor& text, const QColor& background, const QColor& towards, double minimum = kLegibleContrast);

/// Darkens (or on a dark palette lightens) the disabled text colour of widget's palette so that
/// its "disabled" look stays legible against the window background of every colour group.
void KeepDisabledTextLegible(QWidget& widget);

} // namespace tovi
