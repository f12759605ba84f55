/*
 * Keeps one key text per host and port in the extension settings, and turns a typed address into
 * the name such an entry is stored under. Reading, writing and forgetting share the same
 * lower-casing of that name, so letter case does not split one host into two entries.
 */
#include "platform/system/PinnedKeys.h"

#include <QByteArray>
#include <QUrl>

#include "platform/system/ExtensionSettings.h"

namespace tovi {
namespace {

QString SettingOf(const QString& hostPort)
{
    return QStringLiteral("Pins/") + hostPort.toLower();
}

} // namespace

QString PinnedKey(const QString& hostPort)
{
    return Extension().Value(SettingOf(hostPort)).toString();
}

bool PinKey(const QString& hostPort, const QString& key)
{
    return Extension().SetValue(SettingOf(hostPort), key);
}

bool ForgetPinnedKey(const QString& hostPort)
{
    return Extension().Remove(SettingOf(hostPort));
}

std::optional<QString> PinnedHostOfAddress(const QString& address)
{
    const QString scheme = QStringLiteral("https://");
    if (!address.startsWith(scheme, Qt::CaseInsensitive))
        return std::nullopt;
    const QString authority = address.mid(scheme.size()).section(QLatin1Char('/'), 0, 0);
    QString host = authority;
    QString port = QStringLiteral("443");
    const qsizetype colon = authority.lastIndexOf(QLatin1Char(':'));
    // A colon inside brackets belongs to an IPv6 address: in "[::1]" the last colon comes before
    // "]", so the port stays 443.
    if (colon >= 0 && colon > authority.lastIndexOf(QLatin1Char(']'))) {
        host = authority.left(colon);
        // Going through a number gives a port one spelling: "0443" becomes "443".
        port = QString::number(authority.mid(colon + 1).toUInt());
    }
    if (host.isEmpty())
        return std::nullopt;
    if (!host.startsWith(QLatin1Char('['))) {
        const QByteArray ace = QUrl::toAce(host, QUrl::AceProcessingOption::IgnoreIDNWhitelist);
        // An empty result means the host could not be converted; it then stays as typed.
        if (!ace.isEmpty())
            host = QString::fromLatin1(ace);
    }
    return (host + QLatin1Char(':') + port).toLower();
}

QString KeyFingerprint(const QString& key)
{
    const QString prefix = QStringLiteral("sha256//");
    if (!key.startsWith(prefix))
        return {};
    const QByteArray digest = QByteArray::fromBase64(key.mid(prefix.size()).toLatin1());
    return QString::fromLatin1(digest.toHex(':').toUpper());
}

} // namespace tovi
