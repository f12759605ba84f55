/*
 * Gives the fuzz targets one shared temporary folder, a way to put input into a file there, a
 * check that aborts the process, and a reader that consumes leading integers.
 */
#include "tests/fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>

#include "tests/support/store/TempDir.h"

namespace tovi::fuzz {

const std::filesystem::path& Folder()
{
    static const test::TempDir folder;
    return folder.Path();
}

std::filesystem::path WriteInput(const char* name, std::span<const std::uint8_t> bytes)
{
    const std::filesystem::path file = Folder() / name;
    test::WriteBytes(file, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    return file;
}

void Check(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "property does not hold: %s\n", what);
    std::abort();
}

int InputReader::TakeInt16()
{
    if (m_data.size() < 2)
        return 0;
    // Bytes FE FF give 0xFFFE, which the cast turns into -2.
    const auto value = static_cast<std::int16_t>(m_data[0] | (m_data[1] << 8));
    m_data = m_data.subspan(2);
    return value;
}

} // namespace tovi::fuzz
