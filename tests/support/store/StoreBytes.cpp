/*
 * Builds and checks the UTF-16LE byte form of text, low byte first: U+0416 becomes 16 04.
 * HoldsUnits encodes its text with Utf16Le and compares byte by byte.
 */
#include "tests/support/store/StoreBytes.h"

namespace tovi::test {

std::vector<std::uint8_t> Utf16Le(std::u16string_view text)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() * 2);
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return bytes;
}

bool HoldsUnits(std::span<const std::uint8_t> bytes, std::size_t offset, std::u16string_view text)
{
    const std::vector<std::uint8_t> expected = Utf16Le(text);
    // Text of 2 units at offset 2 needs 6 bytes; fewer give false.
    if (offset + expected.size() > bytes.size())
        return false;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (bytes[offset + i] != expected[i])
            return false;
    }
    return true;
}

} // namespace tovi::test
