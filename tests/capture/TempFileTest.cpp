#include "capture/TempFile.h"

#include <algorithm>
#include <filesystem>

#include <QString>

#include <gtest/gtest.h>

#include "tests/support/PathText.h"
#include "tests/support/store/TempDir.h"

namespace tovi {
namespace {

namespace fs = std::filesystem;
using test::PathText;
using test::ReadBytes;
using test::TempDir;

// i * 31 alone repeats every 256 bytes; adding i / 1024 shifts the pattern with each kilobyte.
// Byte 0 is 0 while byte 1024 is 1, so neighbouring blocks that were swapped show up in a
// comparison.
std::vector<std::uint8_t> Body(std::size_t size)
{
    std::vector<std::uint8_t> body(size);
    for (std::size_t i = 0; i < size; ++i)
        body[i] = static_cast<std::uint8_t>(i * 31 + i / 1024);
    return body;
}

class TempFileSizeTest : public ::testing::TestWithParam<std::size_t> { };

TEST_P(TempFileSizeTest, HoldsEveryPieceInOrder)
{
    TempDir dir;
    const std::vector<std::uint8_t> body = Body(GetParam());
    TempFile file;
    ASSERT_TRUE(file.Open(PathText(dir / "1Temp.~pg")));
    for (std::size_t offset = 0; offset < body.size(); offset += 1000)
        EXPECT_TRUE(file.Write(body.data() + offset, std::min<std::size_t>(1000, body.size() - offset)));
    file.Close();
    EXPECT_TRUE(file.IsComplete());
    EXPECT_EQ(file.Size(), body.size());
    EXPECT_EQ(ReadBytes(dir / "1Temp.~pg"), body);
}

// Empty, less than one gathered write, exactly one, and several with a remainder.
INSTANTIATE_TEST_SUITE_P(Sizes, TempFileSizeTest,
    ::testing::Values(
        std::size_t{0}, std::size_t{1000}, TempFile::kBufferSize, 3 * TempFile::kBufferSize + 17));

TEST(TempFileTest, ANewBodyLeavesNothingOfTheLastOne)
{
    // The file is written over in place and cut to length: shorter bodies, gathered or not.
    TempDir dir;
    TempFile file;
    const std::vector<std::uint8_t> first = Body(3 * TempFile::kBufferSize + 17);
    ASSERT_TRUE(file.Open(PathText(dir / "1Temp.~pg")));
    file.Write(first.data(), first.size());
    file.Close();
    for (const std::size_t size : {TempFile::kBufferSize + 5, std::size_t{10}, std::size_t{0}}) {
        // Taken backwards from the end of first, so the new body is not just a prefix of the old
        // one: cutting the length without writing would be caught.
        std::vector<std::uint8_t> next(first.rbegin(), first.rbegin() + static_cast<std::ptrdiff_t>(size));
        ASSERT_TRUE(file.Open(PathText(dir / "1Temp.~pg")));
        file.Write(next.data(), next.size());
        file.Close();
        EXPECT_TRUE(file.IsComplete());
        EXPECT_EQ(ReadBytes(dir / "1Temp.~pg"), next) << size;
        EXPECT_EQ(file.Size(), size);
    }
}

TEST(TempFileTest, FileThatCannotBeOpenedTakesNothing)
{
    TempDir dir;
    fs::create_directory(dir / "1Temp.~pg"); // a folder where the file should be
    TempFile file;
    EXPECT_FALSE(file.Open(PathText(dir / "1Temp.~pg")));
    const std::vector<std::uint8_t> body = Body(10);
    // Write must refuse and Close must still be callable after a failed Open.
    EXPECT_FALSE(file.Write(body.data(), body.size()));
    file.Close();
    EXPECT_FALSE(file.IsComplete());
    EXPECT_TRUE(fs::is_directory(dir / "1Temp.~pg"));
}

} // namespace
} // namespace tovi
