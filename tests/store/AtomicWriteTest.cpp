/*
 * Drives the writers of the store through their common way of replacing a file: the content goes
 * to a temporary file next to the target, which then takes the target's place. The cases
 * interrupt, refuse or disturb that sequence and check that the old content, the file modes and
 * the neighbouring files are as they should be. Most tests run once per writer; those at the end
 * call WriteFileAtomically and the clean-up directly. The created callback gives them a hook at
 * the moment when the temporary file exists but the write is not finished.
 */
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "store/AtomicFile.h"
#include "store/Outline.h"
#include "store/PlainTree.h"
#include "store/StoreFiles.h"
#include "tests/support/store/FileSizeLimit.h"
#include "tests/support/store/TempDir.h"

namespace tovi {
namespace {

namespace fs = std::filesystem;
using test::FileSizeLimit;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// Every writer of the store goes through one atomic replacement; each case drives one of them.
struct WriterCase {
    const char* label;
    const char* fileName;
    // Decides the mode expected of a new file: 0600 with passwords inside, otherwise whatever the
    // umask leaves.
    bool holdsSecrets;
    // An empty error code means success and converts to false, so EXPECT_FALSE around a write
    // checks that it worked.
    std::function<std::error_code(const fs::path&)> write;
};

void PrintTo(const WriterCase& c, std::ostream* os)
{
    *os << c.label;
}

std::error_code WriteCameras(const fs::path& file)
{
    CameraTable table;
    // Twenty records, camA to camT, so that the file has some length to be cut off in the middle.
    for (int i = 0; i < 20; ++i)
        table.Append(CameraRecord::Camera(u"cam" + std::u16string(1, static_cast<char16_t>(u'A' + i)),
            u"10.0.0.1", u"image.jpg", u"user", u"password"));
    return WriteCameraFile(file, table);
}

std::error_code WriteSettings(const fs::path& file)
{
    SettingsRecord record;
    record.SetUsePassword(1);
    record.SetPassword(u"login");
    return WriteSettingsFile(file, record);
}

std::error_code WriteTree(const fs::path& file)
{
    PlainTree tree;
    const auto group = tree.Insert(u"Группа", 1, 1, 0);
    // The names repeat after ten, from 0 to 9; the tree takes equal names within one group.
    for (int i = 0; i < 50; ++i)
        tree.Insert(u"Камера " + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)), 0, 0, group);
    return WriteOutline(file, tree);
}

const WriterCase Writers[] = {
    {"CameraFile", "Tovi.cdb", true, WriteCameras},
    {"SettingsFile", "Tovi.pdb", true, WriteSettings},
    {"Outline", "Tovi.tdb", false, WriteTree},
};

std::vector<std::uint8_t> OldContent()
{
    std::vector<std::uint8_t> bytes(333);
    // A pattern that starts 1, 8, 15 and wraps at 256, so that a shifted or shortened copy does
    // not compare equal.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return bytes;
}

std::vector<fs::path> FolderEntries(const fs::path& folder)
{
    std::vector<fs::path> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename());
    // A directory is listed in no particular order, so the names are sorted to make lists
    // comparable.
    std::sort(names.begin(), names.end());
    return names;
}

mode_t ModeOf(const fs::path& file)
{
    struct stat info { };
    // lstat looks at a link itself and not at what it points to; the mask below drops the file
    // type and keeps the permission bits.
    EXPECT_EQ(::lstat(file.c_str(), &info), 0);
    return info.st_mode & 07777;
}

class AtomicWrite : public testing::TestWithParam<WriterCase> {
protected:
    fs::path Target() const { return m_dir / GetParam().fileName; }
    std::size_t NewSize()
    {
        // Writes into a folder of its own, so that measuring the size leaves nothing in the folder
        // under test. The tests rely on a writer producing the same size every time.
        TempDir scratch;
        EXPECT_FALSE(GetParam().write(scratch / GetParam().fileName));
        return ReadBytes(scratch / GetParam().fileName).size();
    }

    TempDir m_dir;
};

TEST_P(AtomicWrite, AWriteFailingPartWayLeavesTheOldFileByteForByte)
{
    const std::size_t newSize = NewSize();
    ASSERT_GT(newSize, 8u);
    WriteBytes(Target(), OldContent());
    const auto before = FolderEntries(m_dir.Path());

    std::error_code error;
    {
        // Half the size lets the write begin and then fail. The limit ends with this block, before
        // the second write, which needs the full size.
        FileSizeLimit limit(newSize / 2);
        ASSERT_TRUE(limit.Ok());
        error = GetParam().write(Target());
    }
    EXPECT_EQ(error, std::errc::file_too_large);
    EXPECT_EQ(ReadBytes(Target()), OldContent());
    // Compared with the listing taken before, so a temporary file left by the failed write would
    // show up.
    EXPECT_EQ(FolderEntries(m_dir.Path()), before); // no temporary file left behind

    ASSERT_FALSE(GetParam().write(Target())); // and the next write goes through
    EXPECT_EQ(ReadBytes(Target()).size(), newSize);
}

TEST_P(AtomicWrite, ANewFileIsOwnerOnlyWhenItHoldsPasswords)
{
    // A known mask makes the result predictable: 0666 without 022 is 0644. The mask belongs to the
    // whole process, so it is put back before the first check that could leave the test.
    const mode_t oldMask = ::umask(022);
    const std::error_code error = GetParam().write(Target());
    ::umask(oldMask);
    ASSERT_FALSE(error);
    EXPECT_EQ(ModeOf(Target()), GetParam().holdsSecrets ? 0600u : 0644u);
}

TEST_P(AtomicWrite, AnExistingFileKeepsItsMode)
{
    // None of these is what a new file gets under a usual mask of 022, apart from 0600 for the
    // files with passwords, so a mode that was not carried over shows.
    for (const mode_t mode : {mode_t{0640}, mode_t{0604}, mode_t{0600}}) {
        WriteBytes(Target(), OldContent());
        ASSERT_EQ(::chmod(Target().c_str(), mode), 0);
        ASSERT_FALSE(GetParam().write(Target()));
        EXPECT_EQ(ModeOf(Target()), mode);
        EXPECT_NE(ReadBytes(Target()), OldContent());
    }
}

TEST_P(AtomicWrite, AReadOnlyFileIsLeftAlone)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write any file";
    WriteBytes(Target(), OldContent());
    ASSERT_EQ(::chmod(Target().c_str(), 0444), 0);
    // Putting a new file in place of an old one needs write permission on the folder, not on the
    // file. The refusal therefore has to come from looking at the target's own mode.
    EXPECT_EQ(GetParam().write(Target()), std::errc::permission_denied);
    EXPECT_EQ(ReadBytes(Target()), OldContent());
    EXPECT_EQ(FolderEntries(m_dir.Path()), std::vector<fs::path>{GetParam().fileName});
}

TEST_P(AtomicWrite, NeverFollowsOrReusesWhatSitsAtTheTemporaryName)
{
    TempDir elsewhere;
    const fs::path victim = elsewhere / "victim";
    WriteBytes(victim, OldContent());
    // Attempt 0 is the name a write tries first, so the link stands exactly in its way.
    const fs::path planted = AtomicTempName(Target(), 0);
    fs::create_symlink(victim, planted);

    ASSERT_FALSE(GetParam().write(Target()));
    // Opening the link for writing would have overwritten the file it points to. The write has to
    // move on to another name and leave the link where it is.
    EXPECT_EQ(ReadBytes(victim), OldContent());
    EXPECT_TRUE(fs::is_symlink(planted));
    EXPECT_EQ(ReadBytes(Target()).size(), NewSize());
    // In sorted order the link comes first, because its name starts with a dot.
    EXPECT_EQ(FolderEntries(m_dir.Path()), (std::vector<fs::path>{planted.filename(), GetParam().fileName}));
}

TEST_P(AtomicWrite, AFileThatCannotBeCreatedIsReportedAndNothingAppears)
{
    // A missing folder is an error and is not created on the way.
    EXPECT_TRUE(GetParam().write(m_dir / "missing" / GetParam().fileName));
    EXPECT_TRUE(FolderEntries(m_dir.Path()).empty());

    fs::create_directory(Target()); // a folder where the file should be
    EXPECT_TRUE(GetParam().write(Target()));
    EXPECT_TRUE(fs::is_directory(Target()));
    // The temporary file of the failed replacement must be gone too, leaving just the folder.
    EXPECT_EQ(FolderEntries(m_dir.Path()), std::vector<fs::path>{GetParam().fileName});
}

// A write killed after it created its temporary file, in a child process: a real leftover.
fs::path KilledWriteLeftover(const fs::path& target)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const std::vector<std::uint8_t> content(100, 7);
        // SIGKILL cannot be caught, so no destructor or clean-up runs and the temporary file
        // stays. The exit below is reached only if the callback did not kill the child; the parent
        // then sees a normal exit and the signal check fails.
        WriteFileAtomically(target, content, {.created = [](const fs::path&) { ::raise(SIGKILL); }});
        ::_exit(0);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // The folder held nothing in the way, so the killed write used the name of the first attempt.
    return AtomicTempName(target, 0);
}

enum class Kind { File, Folder, Link };

struct NameCase {
    std::string suffix; // after the target's file name
    Kind kind;
    bool removed;
};

TEST_P(AtomicWrite, LeftoversOfKilledWritesGoBeforeTheNextWriteAndNothingElseDoes)
{
    const std::string name = GetParam().fileName;
    const fs::path leftover = KilledWriteLeftover(Target());
    ASSERT_TRUE(fs::is_regular_file(leftover));
    // Even for a writer without secrets the temporary file is owner-only; the final mode comes
    // later.
    EXPECT_EQ(ModeOf(leftover), 0600u);

    TempDir elsewhere;
    const fs::path victim = elsewhere / "victim";
    WriteBytes(victim, OldContent());
    // A leftover counts as the store's own if it is a regular file whose suffix is ".tmp-" and
    // exactly eight lowercase hex digits. The others miss by one detail each: capitals, seven or
    // nine digits, a "g", another ending, or being a folder or a link.
    const NameCase cases[] = {
        {".tmp-0badf00d", Kind::File, true},
        {".tmp-00000000", Kind::File, true},
        {".tmp-0BADF00D", Kind::File, false},
        {".tmp-0badf00", Kind::File, false},
        {".tmp-0badf00d1", Kind::File, false},
        {".tmp-0badf00g", Kind::File, false},
        {".tmpx", Kind::File, false},
        {".tmp.jpg", Kind::File, false},
        {".tmp-11111111", Kind::Folder, false},
        {".tmp-22222222", Kind::Link, false},
    };
    for (const NameCase& c : cases) {
        const fs::path path = m_dir / ("." + name + c.suffix);
        if (c.kind == Kind::File)
            WriteBytes(path, OldContent());
        else if (c.kind == Kind::Folder)
            fs::create_directory(path);
        else
            fs::create_symlink(victim, path);
    }
    // Names like the store's but not of its own naming.
    WriteBytes(m_dir / (name + ".tmp"), OldContent());
    WriteBytes(m_dir / ".Other.tmp", OldContent());

    ASSERT_FALSE(GetParam().write(Target()));
    EXPECT_FALSE(fs::exists(leftover));
    // symlink_status asks about the entry itself, so the link is checked and not the file behind
    // it.
    for (const NameCase& c : cases)
        EXPECT_EQ(fs::exists(fs::symlink_status(m_dir / ("." + name + c.suffix))), !c.removed) << c.suffix;
    EXPECT_TRUE(fs::exists(m_dir / (name + ".tmp")));
    EXPECT_TRUE(fs::exists(m_dir / ".Other.tmp"));
    EXPECT_EQ(ReadBytes(victim), OldContent());
    EXPECT_EQ(ReadBytes(Target()).size(), NewSize());
}

INSTANTIATE_TEST_SUITE_P(Writers, AtomicWrite, testing::ValuesIn(Writers),
    [](const auto& param) { return std::string(param.param.label); });

TEST(AtomicTempName, StaysInTheTargetsFolderAndVariesAfterTheFirstAttempt)
{
    const fs::path target = "/some/folder/Tovi.cdb";
    EXPECT_EQ(AtomicTempName(target, 0), "/some/folder/.Tovi.cdb.tmp");
    // For later attempts the exact name is left open; what matters is the same folder, which keeps
    // the final rename within one file system.
    const fs::path second = AtomicTempName(target, 1);
    EXPECT_EQ(second.parent_path(), "/some/folder");
    EXPECT_NE(second, AtomicTempName(target, 0));
}

} // namespace
} // namespace tovi

namespace tovi {
namespace {

TEST(AtomicLeftovers, TheTemporaryFileIsOwnerOnlyAndHeldFromItsCreation)
{
    TempDir dir;
    const fs::path target = dir / "Tovi.tdb";
    // With nothing masked out, a file created in the ordinary way would be 0666, so finding 0600
    // proves that the mode was asked for.
    const mode_t oldMask = ::umask(0);
    // Collected in the callback and judged after the write. The mode is printed in decimal, so
    // 0644 would read as 420.
    std::vector<std::string> problems;
    const std::vector<std::uint8_t> content(500, 3);
    const std::error_code error = WriteFileAtomically(target, content, {.created = [&](const fs::path& temp) {
        if (ModeOf(temp) != 0600)
            problems.push_back("created with mode " + std::to_string(ModeOf(temp)));
        // Another program's clean-up while this write runs must leave the file alone.
        RemoveAtomicLeftovers(target);
        if (!fs::exists(temp))
            problems.push_back("removed while written");
    }});
    ::umask(oldMask);
    EXPECT_FALSE(error) << error.message();
    // The message is built only if the check fails, so front is not called on an empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(ReadBytes(target), content);
    EXPECT_EQ(ModeOf(target), 0666u); // the final mode still follows the umask
}

TEST(AtomicLeftovers, AFileThatAWriteStillLocksStaysUntilItIsReleased)
{
    TempDir dir;
    const fs::path target = dir / "Tovi.cdb";
    const fs::path temp = AtomicTempName(target, 0);
    WriteBytes(temp, {1, 2, 3});
    // Another open file description, as another program's write would hold.
    const int held = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // A flock belongs to the open file description, so this one stands in the way of the clean-up
    // even though both run in one process.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    RemoveAtomicLeftovers(target);
    EXPECT_TRUE(fs::exists(temp));
    ::close(held);
    // Closing the descriptor released the lock, so the same call now takes the file for a leftover
    // and removes it.
    RemoveAtomicLeftovers(target);
    EXPECT_FALSE(fs::exists(temp));
}

} // namespace
} // namespace tovi
