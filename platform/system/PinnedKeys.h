#pragma once

#include <optional>

#include <QString>

namespace tovi {

/// Public keys of cameras' certificates trusted on first use, in the extension settings' group
/// "Pins", one per "host:port" (host in lower case), as "sha256//" + base64 of the key's
/// SHA-256. No pin is the handheld's behaviour: nothing is pinned until an https camera is seen.
QString PinnedKey(const QString& hostPort);
bool PinKey(const QString& hostPort, const QString& key);
bool ForgetPinnedKey(const QString& hostPort);

/// The "host:port" an address typed in the camera editor connects to over TLS: only an address
/// that starts with "https://" (port 443 unless given; a host beyond ASCII in its ASCII form).
std::optional<QString> PinnedHostOfAddress(const QString& address);

/// A key as people compare fingerprints: hex pairs joined by ":"; empty for no key.
QString KeyFingerprint(const QString& key);

} // namespace tovi
