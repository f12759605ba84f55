#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <vector>

namespace tovi {

/// The file's first bytes, at most limit; nothing when it cannot be opened or read or is not a
/// regular file.
std::optional<std::vector<std::uint8_t>> ReadFileBytes(
    const std::filesystem::path& file, std::size_t limit = std::numeric_limits<std::size_t>::max());

} // namespace tovi
