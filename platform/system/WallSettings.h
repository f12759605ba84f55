#pragma once

#include <QString>

namespace tovi {

class ExtensionSettings;

/// A camera's turn as remembered in group "Rotation" of Tovi.ini: quarter turns clockwise and a
/// mirror. None stored: upright, as the handheld drew every picture.
struct CameraTurnSetting {
    int degrees = 0; ///< 0, 90, 180 or 270
    bool mirror = false;
    friend bool operator==(const CameraTurnSetting&, const CameraTurnSetting&) = default;
};

/// The key of a camera's turn: its address and JPEG path as typed, which name the picture it
/// sends. Not its name (the editor renames it) nor its place in the table (a delete moves the
/// records after it). Two records of the same camera share their turn.
QString CameraTurnKey(const QString& address, const QString& jpegPath);
CameraTurnSetting ReadCameraTurn(
    const ExtensionSettings& settings, const QString& address, const QString& jpegPath);
/// Stores the turn (upright removes the key); false when Tovi.ini could not be written.
bool WriteCameraTurn(
    ExtensionSettings& settings, const QString& address, const QString& jpegPath, CameraTurnSetting turn);
bool ForgetCameraTurn(ExtensionSettings& settings, const QString& address, const QString& jpegPath);

/// A group's wall layout in group "WallLayout", keyed by the group's name: "grid", "1+5" or
/// "1+7"; empty when none was chosen (the grid).
QString ReadWallLayout(const ExtensionSettings& settings, const QString& groupName);
bool WriteWallLayout(ExtensionSettings& settings, const QString& groupName, const QString& layout);

/// The tour's dwell in seconds ("Wall/TourSeconds"), 1 to 3600, 10 when none is stored.
inline constexpr int kTourSecondsDefault = 10;
inline constexpr int kTourSecondsMin = 1;
inline constexpr int kTourSecondsMax = 3600;
int ReadTourSeconds(const ExtensionSettings& settings);
bool WriteTourSeconds(ExtensionSettings& settings, int seconds);

} // namespace tovi
