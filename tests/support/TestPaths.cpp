/*
 * Locates the built binaries and the source tree for tests; an empty TOVI_TEST_BIN counts as
 * unset.
 */
#include "tests/support/TestPaths.h"

#include <cstdlib>

namespace tovi::test {

std::filesystem::path BinDir()
{
    if (const char* bin = std::getenv("TOVI_TEST_BIN"); bin && *bin)
        return bin;
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

std::filesystem::path SourceDir()
{
    return TOVI_TEST_SOURCE_DIR;
}

} // namespace tovi::test
