#include "dialogs/DialogUnits.h"

#include <QFontMetrics>

namespace tovi {

namespace {

// The templates were laid out for Russian texts in a narrow font; averaging over the Cyrillic
// letters too keeps those texts inside their controls in the wider desktop fonts.
int AverageCharWidth(const QFontMetrics& metrics)
{
    static const QString sample
        = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                         "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюя");
    const qsizetype count = sample.size();
    const int total = metrics.horizontalAdvance(sample);
    return std::max(1, static_cast<int>((total + count / 2) / count));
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
