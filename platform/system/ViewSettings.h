#pragma once

#include <optional>

#include <QString>

namespace tovi {

class ExtensionSettings;

/// The viewer's extension settings (group "View" of Tovi.ini). Every default is the handheld's
/// behaviour: no reconnect, no frame-rate cap, no picture age.
struct ViewSettings {
    bool reconnect = false; ///< a failed request does not end the worker
    int frameCap = 0;       ///< at most this many requests a second per tile; 0: no cap
    bool showAge = false;   ///< a picture that stopped changing shows its age

    static constexpr int kMaxFrameCap = 100;
    static const QString& ReconnectKey(); // "View/Reconnect"
    static const QString& FrameCapKey();  // "View/FrameCap"
    static const QString& ShowAgeKey();   // "View/ShowAge"

    /// The stored values; a missing, unreadable or out-of-range value gives its default. A
    /// reconnect set for the run wins over the stored one.
    static ViewSettings Read(const ExtensionSettings& settings);
    /// The command line's --reconnect: reconnect for this run whatever Tovi.ini holds, never
    /// written there (nullopt: the stored value again). Set before the first worker starts.
    static void SetReconnectForRun(std::optional<bool> reconnect);
};

} // namespace tovi
