#include "dialogs/Contrast.h"

#include <algorithm>
#include <cmath>

#include <QPalette>
#include <QWidget>

namespace tovi {

namespace {

double Linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) + 0.0722 * Linear(rgb.blueF());
}

QColor Blend(const QColor& from, const QColor& to, double share)
{
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    const auto mix = [share](float x, float y) { return static_cast<float>(x + (y - x) * share); };
    return QColor::fromRgbF(
        mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()), a.alphaF());
}

} // namespace

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor LegibleOn(const QColor& text, const QColor& background, const QColor& towards, double minimum)
{
    // Small steps, so the colour stops as close to the original as the minimum allows.
    constexpr int kSteps = 64;
    for (int step = 0; step <= kSteps; ++step) {
        const QColor candidate = Blend(text, towards, static_cast<double>(step) / kSteps);
        if (ContrastRatio(candidate, background) >= minimum)
            return candidate;
    }
    return towards;
}

void KeepDisabledTextLegible(QWidget& widget)
{
    QPalette palette = widget.palette();
    const QColor backgrounds[] = {palette.color(QPalette::Active, QPalette::Window),
        palette.color(QPalette::Inactive, QPalette::Window),
        palette.color(QPalette::Disabled, QPalette::Window)};
    QColor text = palette.color(QPalette::Disabled, QPalette::WindowText);
    // Toward the enabled text when that is legible itself, else toward black or white.
    QColor towards = palette.color(QPalette::Active, QPalette::WindowText);
    const bool light = Luminance(backgrounds[0]) >= 0.5;
    for (const QColor& background : backgrounds) {
        if (ContrastRatio(towards, background) < kLegibleContrast)
            towards = light ? QColor(Qt::black) : QColor(Qt::white);
    }
    // Moving toward `towards` only adds contrast against each background, so one pass each will do.
    for (const QColor& background : backgrounds)
        text = LegibleOn(text, background, towards);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, text);
    widget.setPalette(palette);
}

} // namespace tovi
