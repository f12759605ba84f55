#pragma once

#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

#include "store/OutlineTree.h"

namespace tovi {

/// Reads the outline file into the empty tree: one item per line, nested by leading tabs relative
/// to the first line, each inserted with image 0. A missing or empty file leaves the tree empty.
/// Accepts CR LF, lone CR and lone LF as line ends and skips a UTF-16LE byte-order mark.
void ReadOutline(const std::filesystem::path& file, OutlineTree& tree);

/// Replaces the file with the tree in pre-order: depth tabs, text, CR LF per item (UTF-16LE).
/// When the first text starts with U+FEFF every line gets one more tab, so no reader takes that
/// character for a byte-order mark. A failure leaves the old file whole.
std::error_code WriteOutline(const std::filesystem::path& file, const OutlineTree& tree);
/// The outline file's content for tree.
std::vector<std::uint8_t> OutlineBytes(const OutlineTree& tree);

} // namespace tovi
