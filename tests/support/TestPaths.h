#pragma once

#include <filesystem>

namespace tovi::test {

/// build/bin, where the program, Help.html, Tovi.PAT and the tools are (from TOVI_TEST_BIN,
/// else the folder of the running test).
std::filesystem::path BinDir();
/// The source tree this build was configured from (for files the build reads, such as
/// install/changelog and the translations).
std::filesystem::path SourceDir();

} // namespace tovi::test
