/*
 * Loads the viewer's options from a settings store, starting from a default-constructed
 * ViewSettings, so the initial values of the struct's fields double as the fallbacks for the read
 * calls.
 */
#include "platform/system/ViewSettings.h"

#include "platform/system/ExtensionSettings.h"

namespace tovi {

const QString& ViewSettings::ReconnectKey()
{
    static const QString key = QStringLiteral("View/Reconnect");
    return key;
}

const QString& ViewSettings::FrameCapKey()
{
    static const QString key = QStringLiteral("View/FrameCap");
    return key;
}

const QString& ViewSettings::ShowAgeKey()
{
    static const QString key = QStringLiteral("View/ShowAge");
    return key;
}

ViewSettings ViewSettings::Read(const ExtensionSettings& settings)
{
    const ViewSettings defaults;
    ViewSettings read;
    read.reconnect = settings.BoolValue(ReconnectKey(), defaults.reconnect);
    // The range starts at 0 because 0 is a valid choice, meaning no cap.
    read.frameCap = settings.IntValue(FrameCapKey(), defaults.frameCap, 0, kMaxFrameCap);
    read.showAge = settings.BoolValue(ShowAgeKey(), defaults.showAge);
    return read;
}

} // namespace tovi
