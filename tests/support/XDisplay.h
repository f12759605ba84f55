#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tovi::test {

/// What an X screen shows, read back from its root window (the whole screen, every window on it).
struct ScreenPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; ///< 0xRRGGBB, row after row

    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

/// A top-level window of an X screen as the server places it (root coordinates).
struct WindowBox {
    std::uint32_t id = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::string name; ///< WM_NAME, or _NET_WM_NAME in UTF-8 when set
};

/// display ":N"; screen the X screen number (":N.screen"). nullopt when the server cannot be
/// reached or the screen does not exist.
std::optional<ScreenPixels> GrabScreen(const std::string& display, int screen = 0);
/// The viewable windows whose top is a child of the screen's root, reparented ones (under a
/// window manager) by their frame's client, in stacking order from the bottom.
std::vector<WindowBox> TopLevelWindows(const std::string& display, int screen = 0);
/// A window manager runs on the display (it has set _NET_SUPPORTING_WM_CHECK on the root).
bool HasWindowManager(const std::string& display);

/// A key pressed and released as a keyboard would (xdotool's XTEST), to the focused window;
/// key as xdotool names it ("F11"). True when xdotool ran.
bool PressKey(const std::string& display, const std::string& key);

/// The pixels as a binary PPM file (to look at after a failed check).
bool WritePpm(const ScreenPixels& screen, const std::string& file);

/// Each channel of two 0xRRGGBB colours within tolerance.
bool NearRgb(std::uint32_t a, std::uint32_t b, int tolerance);

} // namespace tovi::test
