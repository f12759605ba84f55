#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/TemplateRecord.h"

namespace tovi {

/// The templates read from the readable source: one "model TAB path" per line (spaces around a
/// field are dropped), "#" starts a comment line, blank lines are skipped, CR LF line ends are
/// accepted. On the first bad line entries is empty, errorLine is its number (from 1) and error
/// says what is wrong.
struct TemplateSource {
    std::vector<TemplateEntry> entries;
    std::size_t errorLine = 0;
    std::string error;

    bool Ok() const { return error.empty(); }
};

/// Longest model and path, in UTF-16 units: the camera editor takes at most 31 characters for
/// a JPEG path, and both fields keep room for their NUL.
inline constexpr std::size_t kMaxTemplateText = 31;

TemplateSource ParseTemplateSource(std::string_view utf8);

/// The bytes of the template file: one 128-byte record per entry, in order.
std::vector<std::uint8_t> TemplateFileBytes(const std::vector<TemplateEntry>& entries);

} // namespace tovi
