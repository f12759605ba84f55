#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tovi::test {

/// text as UTF-16LE bytes, without a NUL.
std::vector<std::uint8_t> Utf16Le(std::u16string_view text);

/// True when the bytes at offset are the UTF-16LE form of text.
bool HoldsUnits(std::span<const std::uint8_t> bytes, std::size_t offset, std::u16string_view text);

} // namespace tovi::test
