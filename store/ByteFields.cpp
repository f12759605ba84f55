/*
 * Converts integers and UTF-16 texts to and from little-endian bytes one byte at a time, so
 * neither the host's byte order nor alignment matters. Whatever falls outside the span is skipped
 * without an error.
 */
#include "store/ByteFields.h"

#include <algorithm>

namespace tovi::bytes {

std::int32_t ReadInt32(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    std::uint32_t value = 0;
    // Missing high bytes count as zero: 34 12 alone reads as 0x1234, and four FF bytes read as -1.
    for (std::size_t i = 0; i < 4 && offset + i < bytes.size(); ++i)
        value |= std::uint32_t{bytes[offset + i]} << (8 * i);
    return static_cast<std::int32_t>(value);
}

void WriteInt32(std::span<std::uint8_t> bytes, std::size_t offset, std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    for (std::size_t i = 0; i < 4 && offset + i < bytes.size(); ++i)
        bytes[offset + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

std::u16string ReadText(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t maxUnits)
{
    std::u16string text;
    // A unit needs both its bytes, so five bytes from offset 0 give at most two units.
    for (std::size_t i = 0; i < maxUnits && offset + 2 * i + 1 < bytes.size(); ++i) {
        const std::size_t at = offset + 2 * i;
        const auto unit = static_cast<char16_t>(bytes[at] | (bytes[at + 1] << 8));
        if (unit == u'\0')
            break;
        text.push_back(unit);
    }
    return text;
}

void WriteText(std::span<std::uint8_t> bytes, std::size_t offset, std::u16string_view text,
    std::size_t fieldUnits, std::size_t maxChars)
{
    const std::size_t count = std::min({text.size(), maxChars, fieldUnits});
    auto put = [&](std::size_t index, char16_t unit) {
        const std::size_t at = offset + 2 * index;
        if (at + 1 >= bytes.size())
            return;
        bytes[at] = static_cast<std::uint8_t>(unit & 0xFF);
        bytes[at + 1] = static_cast<std::uint8_t>(unit >> 8);
    };
    for (std::size_t i = 0; i < count; ++i)
        put(i, text[i]);
    // With fieldUnits 4 and maxChars 3, "abcdef" becomes "abc" and a NUL; a text filling all
    // fieldUnits gets none.
    if (count < fieldUnits)
        put(count, u'\0');
}

std::u16string_view UpToNul(std::u16string_view text)
{
    // Without a NUL, find gives npos and min turns it into the full length.
    return text.substr(0, std::min(text.find(u'\0'), text.size()));
}

} // namespace tovi::bytes
