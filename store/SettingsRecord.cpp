/*
 * Keeps the settings as fields at fixed offsets in one byte block, so the block itself is what
 * gets loaded and saved. Each accessor passes its offset, and for text the field's capacity in
 * units, to shared helpers. Text setters also pass a maximum one unit below the capacity, which
 * leaves room for a NUL.
 */
#include "store/SettingsRecord.h"

#include <algorithm>

#include "store/ByteFields.h"

namespace tovi {

SettingsRecord::SettingsRecord() = default;

SettingsRecord SettingsRecord::FromBytes(std::span<const std::uint8_t> bytes)
{
    SettingsRecord record;
    record.Overlay(bytes);
    return record;
}

void SettingsRecord::Overlay(std::span<const std::uint8_t> bytes)
{
    // The min stops a longer input at the end of the block. An input of 40 bytes replaces
    // usePassword and password (bytes 0 to 39) and leaves the three camera names alone.
    std::copy_n(bytes.begin(), std::min(bytes.size(), Size), m_bytes.begin());
}

std::int32_t SettingsRecord::UsePassword() const
{
    return bytes::ReadInt32(m_bytes, UsePasswordOffset);
}
void SettingsRecord::SetUsePassword(std::int32_t usePassword)
{
    bytes::WriteInt32(m_bytes, UsePasswordOffset, usePassword);
}

std::u16string SettingsRecord::Password() const
{
    return bytes::ReadText(m_bytes, PasswordOffset, PasswordUnits);
}
void SettingsRecord::SetPassword(std::u16string_view password)
{
    // 17 units take bytes 4 to 37, leaving 38 and 39 for the NUL.
    bytes::WriteText(m_bytes, PasswordOffset, password, PasswordUnits, PasswordMax);
}

std::u16string SettingsRecord::TopLeftCamera() const
{
    return bytes::ReadText(m_bytes, TopLeftCameraOffset, CameraNameUnits);
}
void SettingsRecord::SetTopLeftCamera(std::u16string_view name)
{
    // CameraRecord::Camera cuts names to the same 15 units, so a name made there fits whole; a
    // group name of up to 21 may not.
    bytes::WriteText(m_bytes, TopLeftCameraOffset, name, CameraNameUnits, CameraNameMax);
}

std::u16string SettingsRecord::TopRightCamera() const
{
    return bytes::ReadText(m_bytes, TopRightCameraOffset, CameraNameUnits);
}
void SettingsRecord::SetTopRightCamera(std::u16string_view name)
{
    bytes::WriteText(m_bytes, TopRightCameraOffset, name, CameraNameUnits, CameraNameMax);
}

std::u16string SettingsRecord::BottomCamera() const
{
    return bytes::ReadText(m_bytes, BottomCameraOffset, CameraNameUnits);
}
void SettingsRecord::SetBottomCamera(std::u16string_view name)
{
    bytes::WriteText(m_bytes, BottomCameraOffset, name, CameraNameUnits, CameraNameMax);
}

std::array<std::uint8_t, 4> SettingsRecord::Spare() const
{
    std::array<std::uint8_t, 4> spare{};
    std::copy_n(m_bytes.begin() + SpareOffset, spare.size(), spare.begin());
    return spare;
}

bool SettingsRecord::PasswordEquals(std::u16string_view typed) const
{
    return Password() == bytes::UpToNul(typed);
}

} // namespace tovi
