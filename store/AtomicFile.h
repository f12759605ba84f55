#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <system_error>

namespace tovi {

/// Who may read a file that does not exist yet. A file that exists keeps its own mode.
enum class FileAccess {
    OwnerOnly, // 0600: the file holds passwords
    Default,   // 0666 less the umask
};

struct AtomicWriteOptions {
    FileAccess access = FileAccess::Default;
    /// fsync the data before the rename and the folder after it. Off only for measurements.
    bool durable = true;
    /// Tests: called with the temporary file's name once it exists, before anything is written.
    std::function<void(const std::filesystem::path&)> created{};
};

/// Replaces target with content: a temporary file in the same folder (created exclusively and
/// 0600, never through a link, locked while it is written) is written and flushed, then renamed
/// over target. Leftovers of earlier writes of target are removed first. Any failure removes the
/// temporary file and leaves target as it was. An existing target we may not write is refused.
std::error_code WriteFileAtomically(const std::filesystem::path& target,
    std::span<const std::uint8_t> content, AtomicWriteOptions options = {});

/// The name the attempt'th temporary file for target gets (attempt 0 is fixed, later ones random).
std::filesystem::path AtomicTempName(const std::filesystem::path& target, int attempt);

/// Removes the temporary files of target's earlier writes that no running write holds (left by
/// a kill or a crash): only regular files of ours named as AtomicTempName names them.
void RemoveAtomicLeftovers(const std::filesystem::path& target);

} // namespace tovi
