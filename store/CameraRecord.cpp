/*
 * Keeps a camera or group as one fixed block of bytes; getters decode a field from it on each call
 * and setters encode in place, cutting long texts silently. FromBytes takes over a stored block,
 * while Group and Camera build a record through the setters.
 */
#include "store/CameraRecord.h"

#include <algorithm>

#include "store/ByteFields.h"

namespace tovi {

namespace {

constexpr std::size_t Units(std::size_t bytes)
{
    return bytes / 2;
}

} // namespace

CameraRecord::CameraRecord() = default;

CameraRecord CameraRecord::FromBytes(std::span<const std::uint8_t> bytes)
{
    CameraRecord record;
    // Longer input is cut to Size; shorter input leaves the remaining bytes as the default
    // constructor set them.
    std::copy_n(bytes.begin(), std::min(bytes.size(), Size), record.m_bytes.begin());
    return record;
}

std::int32_t CameraRecord::Kind() const
{
    return bytes::ReadInt32(m_bytes, KindOffset);
}
void CameraRecord::SetKind(std::int32_t kind)
{
    bytes::WriteInt32(m_bytes, KindOffset, kind);
}

std::u16string CameraRecord::Name() const
{
    // Reads on to the first NUL or the end of the record, not just NameMax units.
    return bytes::ReadText(m_bytes, NameOffset, Units(Size - NameOffset));
}

void CameraRecord::SetName(std::u16string_view name)
{
    // The field is one unit longer than the longest text, so the closing NUL has a place even
    // after a name of NameMax units. The other text setters do the same.
    bytes::WriteText(m_bytes, NameOffset, name, NameMax + 1, NameMax);
}

bool CameraRecord::NameEquals(std::u16string_view other) const
{
    // Other is cut at its first NUL because a stored name ends there too; the comparison is exact,
    // so case matters.
    return Name() == bytes::UpToNul(other);
}

std::u16string CameraRecord::Address() const
{
    return bytes::ReadText(m_bytes, AddressOffset, AddressMax + 1);
}
void CameraRecord::SetAddress(std::u16string_view address)
{
    bytes::WriteText(m_bytes, AddressOffset, address, AddressMax + 1, AddressMax);
}

std::u16string CameraRecord::JpegPath() const
{
    return bytes::ReadText(m_bytes, JpegPathOffset, JpegPathMax + 1);
}
void CameraRecord::SetJpegPath(std::u16string_view jpegPath)
{
    bytes::WriteText(m_bytes, JpegPathOffset, jpegPath, JpegPathMax + 1, JpegPathMax);
}

std::u16string CameraRecord::User() const
{
    return bytes::ReadText(m_bytes, UserOffset, UserMax + 1);
}
void CameraRecord::SetUser(std::u16string_view user)
{
    bytes::WriteText(m_bytes, UserOffset, user, UserMax + 1, UserMax);
}

std::u16string CameraRecord::Password() const
{
    return bytes::ReadText(m_bytes, PasswordOffset, PasswordMax + 1);
}
void CameraRecord::SetPassword(std::u16string_view password)
{
    bytes::WriteText(m_bytes, PasswordOffset, password, PasswordMax + 1, PasswordMax);
}

CameraRecord CameraRecord::Group(std::u16string_view name)
{
    // Only the kind and the name are set; the other fields keep their default bytes.
    CameraRecord record;
    record.SetKind(static_cast<std::int32_t>(RecordKind::Group));
    record.SetName(name);
    return record;
}

CameraRecord CameraRecord::Camera(std::u16string_view name, std::u16string_view address,
    std::u16string_view jpegPath, std::u16string_view user, std::u16string_view password)
{
    CameraRecord record;
    record.SetKind(static_cast<std::int32_t>(RecordKind::Camera));
    // A camera's name keeps to its own field: the address follows it.
    record.SetName(name.substr(0, std::min(name.size(), CameraNameMax)));
    record.SetAddress(address);
    record.SetJpegPath(jpegPath);
    record.SetUser(user);
    record.SetPassword(password);
    return record;
}

} // namespace tovi
