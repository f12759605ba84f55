#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tovi {

/// The settings file's one record, 140 bytes (usePassword@0 4, password@4 36, topLeftCamera@40 32,
/// topRightCamera@72 32, bottomCamera@104 32, spare@136 4). Bytes nobody sets (spare, the units
/// after each NUL) are carried through unchanged.
class SettingsRecord {
public:
    static constexpr std::size_t Size = 140;

    static constexpr std::size_t UsePasswordOffset = 0;
    static constexpr std::size_t PasswordOffset = 4;
    static constexpr std::size_t TopLeftCameraOffset = 40;
    static constexpr std::size_t TopRightCameraOffset = 72;
    static constexpr std::size_t BottomCameraOffset = 104;
    static constexpr std::size_t SpareOffset = 136;

    static constexpr std::size_t PasswordUnits = 18;
    static constexpr std::size_t PasswordMax = 17; // the prompt asks for at most 16
    static constexpr std::size_t CameraNameUnits = 16;
    static constexpr std::size_t CameraNameMax = 15;

    SettingsRecord(); // all zero: no login password, no layout cameras

    /// Takes up to Size bytes; the rest stays zero.
    static SettingsRecord FromBytes(std::span<const std::uint8_t> bytes);
    std::span<const std::uint8_t, Size> Bytes() const { return std::span<const std::uint8_t, Size>(m_bytes); }
    /// Overwrites the first bytes.size() bytes (at most Size); the others keep their values.
    void Overlay(std::span<const std::uint8_t> bytes);

    /// Only 1 means "ask for the login password".
    std::int32_t UsePassword() const;
    void SetUsePassword(std::int32_t usePassword);
    std::u16string Password() const;
    void SetPassword(std::u16string_view password);
    std::u16string TopLeftCamera() const;
    void SetTopLeftCamera(std::u16string_view name);
    std::u16string TopRightCamera() const;
    void SetTopRightCamera(std::u16string_view name);
    std::u16string BottomCamera() const;
    void SetBottomCamera(std::u16string_view name);
    std::array<std::uint8_t, 4> Spare() const;

    /// Same code units up to the NUL, case-sensitive.
    bool PasswordEquals(std::u16string_view typed) const;

    friend bool operator==(const SettingsRecord&, const SettingsRecord&) = default;

private:
    std::array<std::uint8_t, Size> m_bytes{};
};

static_assert(SettingsRecord::PasswordOffset == SettingsRecord::UsePasswordOffset + 4);
static_assert(SettingsRecord::TopLeftCameraOffset
    == SettingsRecord::PasswordOffset + 2 * SettingsRecord::PasswordUnits);
static_assert(SettingsRecord::TopRightCameraOffset == SettingsRecord::TopLeftCameraOffset + 32);
static_assert(SettingsRecord::BottomCameraOffset == SettingsRecord::TopRightCameraOffset + 32);
static_assert(SettingsRecord::SpareOffset == SettingsRecord::BottomCameraOffset + 32);
static_assert(SettingsRecord::Size == SettingsRecord::SpareOffset + 4);
static_assert(sizeof(SettingsRecord) == SettingsRecord::Size);

} // namespace tovi
