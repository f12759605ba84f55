/*
 * Checks the private temporary folders and the opening and emptying of files in them, on real
 * directories where links, open folders, plain files or a FIFO stand in the way. The earlier tests
 * mostly call the functions in this process, while the later ones also start child programs and
 * look at their folders from outside. A child started with "hold" keeps its folder, with .lock
 * locked inside, until its input is closed. So the tests close that channel and wait for the exit
 * before they check that a folder is gone.
 */
#include "platform/system/TempFolder.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <future>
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

// lstat describes a symlink itself and not what it points to, so a link cannot pass for a folder.
// If the call fails, the expectation reports it and the zeroed struct gives mode 0.
mode_t ModeOf(const fs::path& path)
{
    struct stat info { };
    EXPECT_EQ(lstat(path.c_str(), &info), 0);
    return info.st_mode;
}

TEST(TempFolderTest, CreatesAPrivateFolderAndAcceptsItAgain)
{
    TempDir dir;
    const auto folder = MakePrivateFolder(PathText(dir.Path()), QStringLiteral("tovi"));
    ASSERT_TRUE(folder);
    EXPECT_EQ(*folder, PathText(dir / "tovi") + QStringLiteral("/"));
    EXPECT_TRUE(S_ISDIR(ModeOf(dir / "tovi")));
    EXPECT_EQ(ModeOf(dir / "tovi") & 0777, 0700u);
    // The second call finds the folder already there and must return the same path, trailing slash
    // included.
    EXPECT_EQ(MakePrivateFolder(PathText(dir.Path()), QStringLiteral("tovi")), folder);
}

enum class Planted { SymlinkToFolder, OpenFolder, PlainFile };

class TempFolderRefusalTest : public ::testing::TestWithParam<Planted> { };

// Each obstacle is planted under the very name that is then asked for, and a refusal shows as an
// empty result.
TEST_P(TempFolderRefusalTest, RefusesWhatIsNotAPrivateFolder)
{
    TempDir dir;
    const fs::path name = dir / "tovi";
    switch (GetParam()) {
    case Planted::SymlinkToFolder:
        fs::create_directory(dir / "elsewhere");
        // The link's target has owner-only permissions, so nothing but the link can be the reason
        // for the refusal.
        fs::permissions(dir / "elsewhere", fs::perms::owner_all);
        fs::create_directory_symlink(dir / "elsewhere", name);
        break;
    case Planted::OpenFolder:
        fs::create_directory(name);
        // Set in a step of its own, because the mode given at creation is cut down by the umask.
        fs::permissions(name, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all);
        break;
    case Planted::PlainFile:
        WriteBytes(name, {1, 2, 3});
        break;
    }
    EXPECT_FALSE(MakePrivateFolder(PathText(dir.Path()), QStringLiteral("tovi")));
}

INSTANTIATE_TEST_SUITE_P(Planted, TempFolderRefusalTest,
    ::testing::Values(Planted::SymlinkToFolder, Planted::OpenFolder, Planted::PlainFile));

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv final {
public:
    // An empty value removes the variable instead of setting it to an empty string.
    ScopedEnv(const char* name, const std::string& value)
        : m_name(name)
    {
        // The text is copied before the variable changes, as the pointer from getenv need not stay
        // valid after setenv.
        if (const char* old = getenv(name))
            m_old = old;
        // Tells a variable that was set but empty from one that was not set, which m_old alone
        // cannot; the destructor needs this to choose between setenv and unsetenv.
        m_had = getenv(name) != nullptr;
        if (value.empty())
            unsetenv(name);
        else
            setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (m_had)
            setenv(m_name, m_old.c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* m_name;
    std::string m_old;
    bool m_had = false;
};

TEST(TempFolderTest, PrefersTheRuntimeFolderElseTheTempDirectory)
{
    TempDir runtime;
    TempDir temp;
    // In force during both blocks, so the first one shows that XDG_RUNTIME_DIR wins even when
    // TMPDIR is set.
    ScopedEnv tmpdir("TMPDIR", temp.Path().string());
    {
        ScopedEnv xdg("XDG_RUNTIME_DIR", runtime.Path().string());
        EXPECT_EQ(PrivateTempBase(), PathText(runtime / "tovi") + QStringLiteral("/"));
    }
    {
        ScopedEnv xdg("XDG_RUNTIME_DIR", "");
        // The name below the temp directory carries the user id: for id 1000 the result ends in
        // "tovi-1000/".
        EXPECT_EQ(
            PrivateTempBase(), PathText(temp / ("tovi-" + std::to_string(geteuid()))) + QStringLiteral("/"));
    }
}

TEST(TempFolderTest, WriteOpenCreatesOrEmptiesAPlainFile)
{
    TempDir dir;
    const fs::path file = dir / "1Temp.~pg";
    // Four old bytes against two new ones: without truncation the file would read back as a, b, 9,
    // 9.
    WriteBytes(file, {9, 9, 9, 9});
    const int fd = OpenForWriteNoFollow(PathText(file));
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "ab", 2), 2);
    close(fd);
    EXPECT_EQ(ReadBytes(file), (std::vector<std::uint8_t>{'a', 'b'}));

    const fs::path fresh = dir / "2Temp.~pg";
    const int created = OpenForWriteNoFollow(PathText(fresh));
    ASSERT_GE(created, 0);
    close(created);
    EXPECT_EQ(ModeOf(fresh) & 0777, 0600u) << "pictures stay the user's own";
}

TEST(TempFolderTest, WriteOpenNeverFollowsAPlantedSymlink)
{
    TempDir dir;
    const fs::path victim = dir / "victim";
    WriteBytes(victim, {1, 2, 3});
    fs::create_symlink(victim, dir / "1Temp.~pg");
    EXPECT_LT(OpenForWriteNoFollow(PathText(dir / "1Temp.~pg")), 0);
    // The unchanged bytes show that the truncation did not reach the link's target either.
    EXPECT_EQ(ReadBytes(victim), (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST(TempFolderTest, WriteOpenRefusesAFifoWithoutHanging)
{
    TempDir dir;
    const fs::path fifo = dir / "1Temp.~pg";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for writing normally blocks until a reader comes, and none does here. The
    // call therefore runs on a thread of its own and has five seconds to return.
    auto opened = std::async(std::launch::async, [&] { return OpenForWriteNoFollow(PathText(fifo)); });
    ASSERT_EQ(opened.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_LT(opened.get(), 0);
}

} // namespace
} // namespace tovi

#include <csignal>
#include <sys/file.h>

#include <QProcess>

#include "tests/support/child/ChildProgram.h"

namespace tovi {
namespace {

// Tries a non-blocking exclusive flock through a descriptor of its own and takes failure to mean
// that someone else holds the lock. If the attempt succeeds, close gives the lock up again, so the
// probe leaves nothing locked. A file that cannot be opened counts as not locked.
bool IsLockedByAnother(const fs::path& lock)
{
    const int fd = open(lock.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0;
    close(fd);
    return locked;
}

TEST(TempFolderTest, EachRunningProgramHasItsOwnLockedFolderRemovedAtItsEnd)
{
    TempDir runtime;
    QString first;
    QString second;
    auto one = test::StartChildProgram(runtime.Path(), {QStringLiteral("hold")}, first);
    auto two = test::StartChildProgram(runtime.Path(), {QStringLiteral("hold")}, second);
    ASSERT_TRUE(one && two);
    EXPECT_NE(first, second);
    for (const QString& folder : {first, second}) {
        const fs::path path = folder.toStdString();
        // With a slash at the end of the path, the first parent_path only drops that slash and the
        // second one gives the folder above.
        EXPECT_EQ(path.parent_path().parent_path(), runtime / "tovi") << path;
        EXPECT_EQ(ModeOf(path) & 0777, 0700u);
        EXPECT_TRUE(IsLockedByAnother(path / ".lock")) << path;
    }
    for (auto* child : {one.get(), two.get()}) {
        child->closeWriteChannel();
        ASSERT_TRUE(child->waitForFinished(60000));
        EXPECT_EQ(child->exitCode(), 0);
    }
    EXPECT_FALSE(fs::exists(first.toStdString()));
    EXPECT_FALSE(fs::exists(second.toStdString()));
}

class TempFolderFallbackTest : public ::testing::TestWithParam<const char*> { };

// Someone else made /tmp/tovi-<uid> first: the program takes a fresh folder of its own instead,
// leaves what was planted alone, and removes its fresh folder at its end.
TEST_P(TempFolderFallbackTest, ARefusedSharedFolderGivesAFreshPrivateOne)
{
    // Held as a std::string so that == compares the text; between two char pointers it would
    // compare addresses.
    const std::string planted = GetParam();
    TempDir temp;
    const fs::path shared = temp / ("tovi-" + std::to_string(geteuid()));
    if (planted == "link") {
        fs::create_directory(temp / "elsewhere");
        fs::permissions(temp / "elsewhere", fs::perms::owner_all);
        fs::create_directory_symlink(temp / "elsewhere", shared);
    } else if (planted == "open folder") {
        fs::create_directory(shared);
        fs::permissions(shared, fs::perms::all);
    } else if (planted == "plain file") {
        WriteBytes(shared, {1, 2, 3});
    } else {
        fs::create_directory(shared);
        // The permissions are right in this case, which leaves the owner as the only ground for
        // refusal.
        fs::permissions(shared, fs::perms::owner_all);
        if (geteuid() != 0)
            GTEST_SKIP() << "only root can give a folder to another owner";
        ASSERT_EQ(::chown(shared.c_str(), 65534, 65534), 0);
    }
    QString folder;
    // No runtime folder is given this time, only a temp directory, so the child comes upon the
    // planted name.
    auto child = test::StartChildProgram({}, {QStringLiteral("hold")}, folder, temp.Path());
    ASSERT_TRUE(child);
    const fs::path path = folder.toStdString();
    const fs::path fresh = path.parent_path().parent_path();
    EXPECT_EQ(fresh.parent_path(), temp.Path()) << path;
    // With position 0, rfind can match only at the start, so this is a prefix test: for user id
    // 1000 the name must begin with "tovi-1000-".
    EXPECT_EQ(fresh.filename().string().rfind("tovi-" + std::to_string(geteuid()) + "-", 0), 0u) << path;
    EXPECT_EQ(ModeOf(fresh) & 0777, 0700u);
    EXPECT_EQ(ModeOf(path) & 0777, 0700u);
    child->closeWriteChannel();
    ASSERT_TRUE(child->waitForFinished(60000));
    EXPECT_FALSE(fs::exists(fresh)) << "the fresh folder goes with the run";
    // symlink_status looks at the link itself, so a planted link counts as present whatever has
    // become of its target.
    EXPECT_TRUE(fs::exists(fs::symlink_status(shared))) << "what was planted stays";
}

INSTANTIATE_TEST_SUITE_P(Planted, TempFolderFallbackTest,
    ::testing::Values("link", "open folder", "plain file", "other owner"), [](const auto& param) {
        std::string name = param.param;
        // A space is not allowed in a test name, so "open folder" becomes "open_folder".
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(TempFolderTest, FoldersOfProgramsThatNoLongerRunGoAndARunningOnesStays)
{
    TempDir runtime;
    QString killedFolder;
    QString liveFolder;
    auto killed = test::StartChildProgram(runtime.Path(), {QStringLiteral("hold")}, killedFolder);
    auto live = test::StartChildProgram(runtime.Path(), {QStringLiteral("hold")}, liveFolder);
    ASSERT_TRUE(killed && live);
    const fs::path killedPath = killedFolder.toStdString();
    // With a file inside, the dead program's folder cannot go by a plain rmdir; its contents have
    // to be removed as well.
    WriteBytes(killedPath / "1Temp.~pg", {1, 2, 3});
    WriteBytes(fs::path(liveFolder.toStdString()) / "1Temp.~pg", {4, 5, 6});
    // Must be read while the child runs, since QProcess gives 0 once the process has ended.
    const qint64 deadPid = killed->processId();
    ::kill(static_cast<pid_t>(deadPid), SIGKILL); // a crash: nothing of its own clears up
    ASSERT_TRUE(killed->waitForFinished(60000));
    // The kernel drops a flock when the last descriptor for it closes, so after the kill the
    // folder is still there but no longer held.
    ASSERT_TRUE(fs::exists(killedPath));

    const fs::path base = runtime / "tovi";
    // One that died while making its folder, and folders of other naming, which stay.
    const fs::path halfMade = base / (std::to_string(deadPid) + "-0badf00d.new");
    fs::create_directory(halfMade);
    fs::create_directory(base / "keep-me");
    // The same dead process id, but with upper-case hex digits: that does not fit the naming, so
    // this folder must survive while the lower-case one goes.
    fs::create_directory(base / (std::to_string(deadPid) + "-0BADF00D"));

    RemoveStaleTempFolders(QString::fromStdString(base.string()));
    EXPECT_FALSE(fs::exists(killedPath));
    EXPECT_FALSE(fs::exists(halfMade));
    EXPECT_TRUE(fs::exists(base / "keep-me"));
    EXPECT_TRUE(fs::exists(base / (std::to_string(deadPid) + "-0BADF00D")));
    // The live program's folder must keep its contents as well as its name, so the bytes are
    // compared.
    EXPECT_EQ(
        ReadBytes(fs::path(liveFolder.toStdString()) / "1Temp.~pg"), (std::vector<std::uint8_t>{4, 5, 6}));
    EXPECT_TRUE(IsLockedByAnother(fs::path(liveFolder.toStdString()) / ".lock"));

    live->closeWriteChannel();
    ASSERT_TRUE(live->waitForFinished(60000));
    EXPECT_FALSE(fs::exists(liveFolder.toStdString()));
}

TEST(TempFolderTest, EmptyingKeepsAMissingFileMissingAndNeverFollowsALink)
{
    TempDir dir;
    WriteBytes(dir / "2Temp.~pg", {1, 2, 3});
    EXPECT_TRUE(EmptyFileNoFollow(PathText(dir / "2Temp.~pg")));
    EXPECT_TRUE(ReadBytes(dir / "2Temp.~pg").empty());
    // Unlike OpenForWriteNoFollow, this call must fail on a missing file and not create it.
    EXPECT_FALSE(EmptyFileNoFollow(PathText(dir / "3Temp.~pg")));
    EXPECT_FALSE(fs::exists(dir / "3Temp.~pg"));
    WriteBytes(dir / "victim", {7, 8});
    fs::create_symlink(dir / "victim", dir / "4Temp.~pg");
    EXPECT_FALSE(EmptyFileNoFollow(PathText(dir / "4Temp.~pg")));
    EXPECT_EQ(ReadBytes(dir / "victim"), (std::vector<std::uint8_t>{7, 8}));
}

} // namespace
} // namespace tovi
