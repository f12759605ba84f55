/*
 * Checks RenameNoReplace twice over: with source and target on one file system, and with the
 * source on /dev/shm, where a plain rename cannot cross over and the bytes have to be copied. The
 * fixture makes the target folder and picks the source path; the tests then plant what they need,
 * make the call and look at both ends. Listing the whole target folder also shows any intermediate
 * file left behind.
 */
#include "platform/system/FileRename.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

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
using test::WriteBytes;

// The two contents differ, so a test can tell whether a target still holds its own bytes or those
// of the source.
const std::vector<std::uint8_t> kPicture{0xff, 0xd8, 1, 2, 3, 0xff, 0xd9};
const std::vector<std::uint8_t> kOther{7, 7};

class FileRenameTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        // Equal st_dev numbers mean one file system, which would only repeat the other run, so the
        // test is skipped. The skip returns before m_source is set, and TearDown then has an empty
        // path and nothing to remove.
        if (GetParam()) {
            struct stat shm {
            }, tmp{};
            if (stat("/dev/shm", &shm) != 0 || stat(m_target.Path().c_str(), &tmp) != 0
                || shm.st_dev == tmp.st_dev)
                GTEST_SKIP() << "no second file system at /dev/shm";
        }
        // The target folder is a sub-folder, so only what lands there is seen in it.
        m_source = (GetParam() ? fs::path("/dev/shm") : m_root.Path())
            / ("tovi-rename-" + std::to_string(getpid()) + ".~pg");
    }
    void TearDown() override
    {
        std::error_code ec;
        // Takes a file, a link or a folder alike, and a source that has already moved away is no
        // error.
        fs::remove_all(m_source, ec);
    }
    // Nothing but the expected names in the target folder (no half-made copies).
    std::vector<std::string> TargetNames() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_target.Path()))
            names.push_back(entry.path().filename().string());
        // directory_iterator promises no order, so the names are sorted for comparing.
        std::sort(names.begin(), names.end());
        return names;
    }

    struct Target {
        explicit Target(const TempDir& root)
            : path(root / "program")
        {
            fs::create_directory(path);
        }
        const fs::path& Path() const { return path; }
        fs::path operator/(const std::string& name) const { return path / name; }
        fs::path path;
    };
    // Must stay ahead of m_target: members are built in this order, and Target creates its folder
    // inside the root.
    TempDir m_root;
    Target m_target{m_root};
    fs::path m_source;
};

TEST_P(FileRenameTest, MovesTheFile)
{
    WriteBytes(m_source, kPicture);
    ASSERT_TRUE(RenameNoReplace(PathText(m_source), PathText(m_target / "Gate_1.jpg")));
    EXPECT_FALSE(fs::exists(m_source));
    EXPECT_EQ(ReadBytes(m_target / "Gate_1.jpg"), kPicture);
    EXPECT_EQ(TargetNames(), std::vector<std::string>{"Gate_1.jpg"});
}

TEST_P(FileRenameTest, NeverReplacesAnExistingTarget)
{
    WriteBytes(m_source, kPicture);
    WriteBytes(m_target / "Gate_1.jpg", kOther);
    // Cleared first, so the value checked below must come from this call.
    errno = 0;
    EXPECT_FALSE(RenameNoReplace(PathText(m_source), PathText(m_target / "Gate_1.jpg")));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(ReadBytes(m_source), kPicture);
    EXPECT_EQ(ReadBytes(m_target / "Gate_1.jpg"), kOther);
    EXPECT_EQ(TargetNames(), std::vector<std::string>{"Gate_1.jpg"});
}

TEST_P(FileRenameTest, FailsWhenTheSourceIsMissing)
{
    errno = 0;
    EXPECT_FALSE(RenameNoReplace(PathText(m_source), PathText(m_target / "Gate_1.jpg")));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_TRUE(TargetNames().empty());
}

TEST_P(FileRenameTest, MovesOnlyPlainFiles)
{
    // The link points to a real file, so the refusal is due to the link itself and not to a
    // missing target.
    WriteBytes(m_root / "elsewhere", kOther);
    fs::create_symlink(m_root / "elsewhere", m_source);
    EXPECT_FALSE(RenameNoReplace(PathText(m_source), PathText(m_target / "Gate_1.jpg")));
    // Removes the link and not the file it points to, which frees the name for the folder.
    fs::remove(m_source);
    fs::create_directory(m_source);
    EXPECT_FALSE(RenameNoReplace(PathText(m_source), PathText(m_target / "Gate_1.jpg")));
    EXPECT_TRUE(fs::is_directory(m_source));
    EXPECT_TRUE(TargetNames().empty());
}

INSTANTIATE_TEST_SUITE_P(Volumes, FileRenameTest, ::testing::Values(false, true), [](const auto& param) {
    return param.param ? std::string("AcrossFileSystems") : std::string("SameFileSystem");
});

} // namespace
} // namespace tovi
