#include "dialogs/DialogUnits.h"

#include <QFontMetrics>

namespace tovi {

namespace {

int AverageCharWidth(const QFontMetrics& metrics)
{
    static const QString sample = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int total = metrics.horizontalAdvance(sample);
    return std::max(1, (total / 26 + 1) / 2);
}

} // namespace

DialogUnits::DialogUnits(const QFontMetrics& metrics)
    : m_nBaseWidth(AverageCharWidth(metrics))
    , m_nBaseHeight(std::max(1, metrics.height()))
{
}

QRect DialogUnits::Map(const QRect& units) const
{
    // Map corners, not sizes, so that neighbouring controls meet without gaps from rounding.
    const int left = X(units.x());
    const int top = Y(units.y());
    return QRect(left, top, X(units.x() + units.width()) - left, Y(units.y() + units.height()) - top);
}

QSize DialogUnits::Map(const QSize& units) const
{
    return QSize(X(units.width()), Y(units.height()));
}

} // namespace tovi
