#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tovi {

enum class RecordKind : std::int32_t { Camera = 0, Group = 1 };

/// One camera or group: a 420-byte block, the same in memory and in the camera file
/// (kind@0 4, name@4 32, address@36 256, jpegPath@292 64, user@356 32, password@388 32).
/// Held as bytes so that a group name running on into the address bytes is plain data, and so
/// that whatever follows a value's NUL survives a read and a write.
class CameraRecord {
public:
    static constexpr std::size_t Size = 420;

    static constexpr std::size_t KindOffset = 0;
    static constexpr std::size_t NameOffset = 4;
    static constexpr std::size_t AddressOffset = 36;
    static constexpr std::size_t JpegPathOffset = 292;
    static constexpr std::size_t UserOffset = 356;
    static constexpr std::size_t PasswordOffset = 388;

    static constexpr std::size_t NameMax = 21;       // a group name runs on to byte 47
    static constexpr std::size_t CameraNameMax = 15; // what a camera's own name field holds
    static constexpr std::size_t AddressMax = 127;
    static constexpr std::size_t JpegPathMax = 31;
    static constexpr std::size_t UserMax = 15;
    static constexpr std::size_t PasswordMax = 15;

    CameraRecord(); // all bytes zero

    /// Takes up to Size bytes; a shorter input leaves the rest zero.
    static CameraRecord FromBytes(std::span<const std::uint8_t> bytes);
    std::span<const std::uint8_t, Size> Bytes() const { return std::span<const std::uint8_t, Size>(m_bytes); }

    std::int32_t Kind() const;
    void SetKind(std::int32_t kind);
    bool IsCamera() const { return Kind() == static_cast<std::int32_t>(RecordKind::Camera); }
    bool IsGroup() const { return Kind() == static_cast<std::int32_t>(RecordKind::Group); }

    /// From byte 4 up to the first NUL unit, never past the record's end.
    std::u16string Name() const;
    /// Text and NUL, cut to 21 units (longer than 15 runs on into the address bytes).
    void SetName(std::u16string_view name);
    /// Same code units up to the NUL, case-sensitive, nothing trimmed.
    bool NameEquals(std::u16string_view other) const;

    std::u16string Address() const;
    void SetAddress(std::u16string_view address);
    std::u16string JpegPath() const;
    void SetJpegPath(std::u16string_view jpegPath);
    std::u16string User() const;
    void SetUser(std::u16string_view user);
    std::u16string Password() const;
    void SetPassword(std::u16string_view password);

    static CameraRecord Group(std::u16string_view name);
    /// The name is cut to 15 units here: a camera name never runs on into the address.
    static CameraRecord Camera(std::u16string_view name, std::u16string_view address,
        std::u16string_view jpegPath, std::u16string_view user, std::u16string_view password);

    friend bool operator==(const CameraRecord&, const CameraRecord&) = default;

private:
    std::array<std::uint8_t, Size> m_bytes{};
};

static_assert(CameraRecord::NameOffset == CameraRecord::KindOffset + 4);
static_assert(CameraRecord::AddressOffset == CameraRecord::NameOffset + 32);
static_assert(CameraRecord::JpegPathOffset == CameraRecord::AddressOffset + 256);
static_assert(CameraRecord::UserOffset == CameraRecord::JpegPathOffset + 64);
static_assert(CameraRecord::PasswordOffset == CameraRecord::UserOffset + 32);
static_assert(CameraRecord::Size == CameraRecord::PasswordOffset + 32);
static_assert(CameraRecord::NameOffset + 2 * (CameraRecord::NameMax + 1) == 48);
static_assert(sizeof(CameraRecord) == CameraRecord::Size);

} // namespace tovi
