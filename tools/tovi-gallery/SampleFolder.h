#pragma once

#include <filesystem>

namespace tovi::gallery {

/// Fills folder with the sample files the pages read (a template file of a few models).
bool WriteSampleFolder(const std::filesystem::path& folder);

} // namespace tovi::gallery
