#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace tovi::fuzz {

/// The fuzzing process's one folder (under $TMPDIR, which scripts/fuzz points at tmpfs),
/// made on first use and removed when the process ends.
const std::filesystem::path& Folder();

/// Replaces Folder() / name with bytes and returns its full name.
std::filesystem::path WriteInput(const char* name, std::span<const std::uint8_t> bytes);

/// A property that does not hold: prints what and aborts, so libFuzzer keeps the input.
void Check(bool holds, const char* what);

/// The input cut into the leading fields a target needs and the rest.
class InputReader final {
public:
    InputReader(const std::uint8_t* data, std::size_t size)
        : m_data(data, size)
    {
    }
    /// The next two bytes as a signed little-endian number; 0 once the input is used up.
    int TakeInt16();
    std::span<const std::uint8_t> Rest() const { return m_data; }

private:
    std::span<const std::uint8_t> m_data;
};

} // namespace tovi::fuzz
