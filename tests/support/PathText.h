#pragma once

#include <filesystem>

#include <QString>

namespace tovi::test {

/// A path as the program's own functions take it.
inline QString PathText(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

} // namespace tovi::test
