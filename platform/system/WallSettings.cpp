/*
 * Maps camera turns, wall layouts and the tour's dwell to keys and text values in
 * ExtensionSettings. Free text such as addresses and group names is percent-encoded into a single
 * key part, and readers and writers build their keys the same way, so they meet at the same entry.
 */
#include "platform/system/WallSettings.h"

#include <algorithm>

#include <QStringList>
#include <QUrl>

#include "platform/system/ExtensionSettings.h"

namespace tovi {

namespace {

// A key part that holds anything a user types: the slash would start a group, so all but the
// plain letters are escaped.
QString KeyPart(const QString& text)
{
    // "a/b" becomes "a%2Fb". The encoded text is plain ASCII, so Latin-1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

QString CameraTurnKey(const QString& address, const QString& jpegPath)
{
    // The joining slash is escaped too: "cam" and "x.jpg" give "Rotation/cam%2Fx.jpg".
    return QStringLiteral("Rotation/") + KeyPart(address + QLatin1Char('/') + jpegPath);
}

CameraTurnSetting ReadCameraTurn(
    const ExtensionSettings& settings, const QString& address, const QString& jpegPath)
{
    // "90", "0 mirror", "270 mirror".
    const QStringList parts = settings.Value(CameraTurnKey(address, jpegPath))
                                  .toString()
                                  .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    CameraTurnSetting turn;
    if (parts.isEmpty())
        return turn;
    // Text that is not a number gives 0, and the next line also turns other angles such as 45 into
    // 0.
    const int degrees = parts[0].toInt();
    turn.degrees = degrees == 90 || degrees == 180 || degrees == 270 ? degrees : 0;
    turn.mirror = parts.size() > 1 && parts[1] == QLatin1String("mirror");
    return turn;
}

bool WriteCameraTurn(
    ExtensionSettings& settings, const QString& address, const QString& jpegPath, CameraTurnSetting turn)
{
    // Upright is what a missing key reads as, so it is stored by removing the key.
    if (turn.degrees == 0 && !turn.mirror)
        return ForgetCameraTurn(settings, address, jpegPath);
    QString value = QString::number(turn.degrees);
    if (turn.mirror)
        value += QLatin1String(" mirror");
    return settings.SetValue(CameraTurnKey(address, jpegPath), value);
}

bool ForgetCameraTurn(ExtensionSettings& settings, const QString& address, const QString& jpegPath)
{
    const QString key = CameraTurnKey(address, jpegPath);
    // With nothing stored this succeeds without writing the file.
    return !settings.Value(key).isValid() || settings.Remove(key);
}

QString ReadWallLayout(const ExtensionSettings& settings, const QString& groupName)
{
    return settings.Value(QStringLiteral("WallLayout/") + KeyPart(groupName)).toString();
}

bool WriteWallLayout(ExtensionSettings& settings, const QString& groupName, const QString& layout)
{
    return settings.SetValue(QStringLiteral("WallLayout/") + KeyPart(groupName), layout);
}

int ReadTourSeconds(const ExtensionSettings& settings)
{
    return settings.IntValue(
        QStringLiteral("Wall/TourSeconds"), kTourSecondsDefault, kTourSecondsMin, kTourSecondsMax);
}

bool WriteTourSeconds(ExtensionSettings& settings, int seconds)
{
    // Clamped here, while reading falls back to the default: 5000 is stored as 3600, but a 5000
    // already in the file reads as 10.
    return settings.SetValue(
        QStringLiteral("Wall/TourSeconds"), std::clamp(seconds, kTourSecondsMin, kTourSecondsMax));
}

} // namespace tovi
