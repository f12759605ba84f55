#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Little-endian integers and NUL-ended UTF-16LE texts inside fixed byte records. Every access is
// bounded by the span it is given, so a text that runs on past its field never leaves the record.
namespace tovi::bytes {

std::int32_t ReadInt32(std::span<const std::uint8_t> bytes, std::size_t offset);
void WriteInt32(std::span<std::uint8_t> bytes, std::size_t offset, std::int32_t value);

/// The units from offset up to the first NUL, at most maxUnits, never past the end of bytes.
std::u16string ReadText(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t maxUnits);

/// Writes text cut to maxChars units, then a NUL when fewer than fieldUnits units were written.
/// Units after the NUL are left as they were.
void WriteText(std::span<std::uint8_t> bytes, std::size_t offset, std::u16string_view text,
    std::size_t fieldUnits, std::size_t maxChars);

/// The text up to its first NUL unit (the part a stored field would keep).
std::u16string_view UpToNul(std::u16string_view text);

} // namespace tovi::bytes
