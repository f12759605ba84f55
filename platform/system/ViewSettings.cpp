/*
 * Builds a ViewSettings from the stored settings, with the struct's own initial values as
 * fallbacks. A process-wide atomic holds the reconnect choice for this run, which Read puts before
 * the stored one.
 */
#include "platform/system/ViewSettings.h"

#include <atomic>

#include "platform/system/ExtensionSettings.h"

namespace tovi {

namespace {

// -1: none; 0, 1: off, on. Atomic because workers read it on their own threads.
std::atomic<int> g_runReconnect{-1};

} // namespace

void ViewSettings::SetReconnectForRun(std::optional<bool> reconnect)
{
    g_runReconnect.store(reconnect ? static_cast<int>(*reconnect) : -1);
}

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
    // Loaded once, so the test and the value used below agree even if another thread stores in
    // between.
    const int run = g_runReconnect.load();
    read.reconnect = run >= 0 ? run == 1 : settings.BoolValue(ReconnectKey(), defaults.reconnect);
    // A cap of 101 is out of range and gives the default 0, not 100.
    read.frameCap = settings.IntValue(FrameCapKey(), defaults.frameCap, 0, kMaxFrameCap);
    read.showAge = settings.BoolValue(ShowAgeKey(), defaults.showAge);
    return read;
}

} // namespace tovi
