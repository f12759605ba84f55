// Where the program keeps its files: beside a portable executable, or in the user's data folder
// for an installed one; real folders in a temporary directory.
#include "treewnd/ExecutableFolder.h"

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QToolButton>

#include <gtest/gtest.h>

#include "tests/support/CToviDlgProbe.h"
#include "tests/treewnd/TreeWindowFixture.h"

namespace tovi::test {
namespace {

namespace fs = std::filesystem;

// Checks which folders the program picks for its data and for the files it only reads, first by
// calling ChooseProgramFolders on small layouts, then by running the tree window on them. The
// layouts are made in a temporary folder, Q turns their paths into the program's form with a
// closing slash, and listings taken before and after show whether something was added. The window
// tests set XDG_DATA_HOME before they start the window, since the choice depends on it. The last
// group puts camera, outline and settings files beside an installed executable and starts the
// window twice, to see the source move to the data folder.
QString Q(const fs::path& path, bool slash = true)
{
    return QString::fromStdString(path.string() + (slash ? "/" : ""));
}

// Makes the parent folders first, because opening an output stream creates a file but no folders.
// The content is a single letter: the layouts need the file to be there, not to be valid.
void Touch(const fs::path& file)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
}

// The mask drops the file type bits, so a folder with st_mode 040700 gives 0700. A failed stat is
// reported and gives 0, as the structure starts zeroed.
unsigned Mode(const fs::path& path)
{
    struct stat info { };
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

/// Every entry below root, so a test can tell that nothing was added.
std::vector<fs::path> Listing(const fs::path& root)
{
    std::vector<fs::path> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        entries.push_back(entry.path());
    // Folder iteration has no fixed order, so two listings of the same tree compare equal only
    // once sorted. Paths alone are compared; a changed file content would not show.
    std::ranges::sort(entries);
    return entries;
}

struct LayoutCase {
    const char* name;
    const char* exeFolder;          // below the temporary folder
    std::vector<const char*> files; // made first
    bool bInstalled;
    const char* resources; // expected, below the temporary folder
};

class FolderChoiceTest : public ::testing::TestWithParam<LayoutCase> { };

TEST_P(FolderChoiceTest, InstalledLayoutMovesDataToTheUserFolderAndReadsTheShareFolder)
{
    const LayoutCase& c = GetParam();
    TempDir dir;
    fs::create_directories(dir / c.exeFolder);
    for (const char* file : c.files)
        Touch(dir / file);
    // Named but not created: an installed layout has to make it, a portable one has to leave it
    // absent.
    const fs::path xdg = dir / "xdg";
    // Taken after the case's own files are in place, so a difference later comes from the call
    // under test.
    const auto before = Listing(dir.Path());

    // The home folder, second in the braces, is empty here, so the user folder can come from the
    // XDG value alone.
    const ProgramFolders folders = ChooseProgramFolders(Q(dir / c.exeFolder), {Q(xdg, false), QString()});

    EXPECT_EQ(folders.bInstalled, c.bInstalled);
    EXPECT_EQ(folders.resources, Q(dir / c.resources));
    if (c.bInstalled) {
        EXPECT_EQ(folders.data, Q(xdg / "tovi"));
        EXPECT_EQ(Mode(xdg / "tovi"), 0700u);
    } else {
        EXPECT_EQ(folders.data, Q(dir / c.exeFolder));
        EXPECT_EQ(Listing(dir.Path()), before) << "a portable run makes no user folder";
    }
}

// An installed layout needs both an executable folder named bin and Tovi.PAT in share/tovi next to
// it: usr/bin goes with usr/share/tovi/Tovi.PAT. The last two cases each break one half, the first
// by having only Help.html there, the second by an executable folder named tovi, and both count as
// portable.
INSTANTIATE_TEST_SUITE_P(Layouts, FolderChoiceTest,
    ::testing::Values(LayoutCase{"Installed", "usr/bin",
                          {"usr/share/tovi/Tovi.PAT", "usr/share/tovi/Help.html"}, true, "usr/share/tovi"},
        LayoutCase{"InstalledUnderAnyPrefix", "opt/tovi/bin", {"opt/tovi/share/tovi/Tovi.PAT"}, true,
            "opt/tovi/share/tovi"},
        LayoutCase{
            "BuildTree", "build/bin", {"build/bin/Tovi.PAT", "build/bin/Help.html"}, false, "build/bin"},
        LayoutCase{"ShareFolderWithoutTemplates", "usr/bin", {"usr/share/tovi/Help.html"}, false, "usr/bin"},
        LayoutCase{"ShareBesideAFolderNotNamedBin", "portable/tovi", {"portable/share/tovi/Tovi.PAT"}, false,
            "portable/tovi"}),
    [](const ::testing::TestParamInfo<LayoutCase>& param) { return std::string(param.param.name); });

TEST(FolderChoice, UserFolderFallsBackToHomeWhenXdgDataHomeIsUnsetOrRelative)
{
    for (const char* xdgValue : {"", "relative/data"}) {
        SCOPED_TRACE(xdgValue);
        TempDir dir;
        Touch(dir / "usr/share/tovi/Tovi.PAT");
        const fs::path home = dir / "home";
        fs::create_directories(home);
        const ProgramFolders folders
            = ChooseProgramFolders(Q(dir / "usr/bin"), {QString::fromUtf8(xdgValue), Q(home, false)});
        EXPECT_EQ(folders.data, Q(home / ".local/share/tovi"));
        // The home folder starts empty, so all three levels are made by the call, and the parents
        // must be as private as the last one.
        for (const char* made : {".local", ".local/share", ".local/share/tovi"})
            EXPECT_EQ(Mode(home / made), 0700u) << made;
        EXPECT_FALSE(fs::exists(dir / "relative")) << "a relative XDG_DATA_HOME is ignored";
    }
}

TEST(FolderChoice, AnExistingUserFolderKeepsItsMode)
{
    TempDir dir;
    Touch(dir / "usr/share/tovi/Tovi.PAT");
    // The mode is then set by chmod, since the umask would change one given at creation. 0750
    // differs from the 0700 a new folder gets, so a reset would show.
    fs::create_directories(dir / "xdg/tovi");
    ::chmod((dir / "xdg/tovi").c_str(), 0750);
    const ProgramFolders folders
        = ChooseProgramFolders(Q(dir / "usr/bin"), {Q(dir / "xdg", false), QString()});
    EXPECT_EQ(folders.data, Q(dir / "xdg/tovi"));
    EXPECT_EQ(Mode(dir / "xdg/tovi"), 0750u);
}

TEST(FolderChoice, AFolderThatCannotBeWrittenKeepsOnlyTheReadFilesThere)
{
    // Root may write almost anywhere; procfs folders refuse even root.
    const QString readOnly = QStringLiteral("/proc/sys/");
    // Skips where the folder accepts writing, because the case under test would not arise there.
    if (::access("/proc/sys/", W_OK) == 0)
        GTEST_SKIP() << "no folder here refuses writing";
    TempDir dir;
    const ProgramFolders folders = ChooseProgramFolders(readOnly, {Q(dir / "xdg", false), QString()});
    // No template lies in a share folder here, so the refused write alone makes this count as
    // installed. The resources stay in the executable's folder while the data moves to the user's.
    EXPECT_TRUE(folders.bInstalled);
    EXPECT_EQ(folders.data, Q(dir / "xdg/tovi"));
    EXPECT_EQ(folders.resources, readOnly);
    EXPECT_TRUE(fs::is_directory(dir / "xdg/tovi"));
}

/// XDG_DATA_HOME for one test, restored after it.
class ScopedDataHome final {
public:
    // The members take the old state in the initializer list, before the body overwrites the
    // variable.
    explicit ScopedDataHome(const fs::path& folder)
        : m_bHad(qEnvironmentVariableIsSet("XDG_DATA_HOME"))
        , m_old(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(folder.string()));
    }
    ~ScopedDataHome()
    {
        if (m_bHad)
            qputenv("XDG_DATA_HOME", m_old);
        else
            qunsetenv("XDG_DATA_HOME");
    }
    // A copy would put the old value back a second time, perhaps while another test's value is
    // set.
    ScopedDataHome(const ScopedDataHome&) = delete;
    ScopedDataHome& operator=(const ScopedDataHome&) = delete;

private:
    // Kept apart from the value because qgetenv gives an empty array both for an unset and for an
    // empty variable, and only the first is to be unset again.
    bool m_bHad;
    QByteArray m_old;
};

TEST_F(TreeWindowTest, InstalledProgramWritesItsFilesIntoTheUserFolderOnly)
{
    Touch(dir / "usr/share/tovi/Tovi.PAT");
    Touch(dir / "usr/share/tovi/Help.html");
    fs::create_directories(dir / "usr/bin");
    // Covers usr alone: the data folder beside it is expected to change.
    const auto installation = Listing(dir / "usr");
    ScopedDataHome dataHome(dir / "data");

    TreeWindowEnvironment env = Env();
    // With the fixture's folder cleared, the window has to work out its folders from the
    // executable's.
    env.folder.clear();
    env.executableFolder = Q(dir / "usr/bin");
    QStringList opened;
    // The prefixes show which callback ran, as the two get different folders: the help the share
    // folder, the about box the data folder.
    env.openHelp = [&](QWidget*, const QString& folder) { opened << QStringLiteral("help:") + folder; };
    env.openAbout = [&](QWidget*, const QString& folder) { opened << QStringLiteral("about:") + folder; };
    auto window = Start(env);
    ASSERT_TRUE(window);
    EXPECT_EQ(CToviDlgProbe::Folder(*window), Q(dir / "data/tovi"));
    EXPECT_EQ(CToviDlgProbe::ShareFolder(*window), Q(dir / "usr/share/tovi"));
    EXPECT_EQ(CToviDlgProbe::CameraFile(*window), Q(dir / "data/tovi") + QStringLiteral("Tovi.cdb"));
    window->findChild<QToolButton*>(QString::number(kCmdHelp))->click();
    window->findChild<QAction*>(QString::number(kCmdAbout))->trigger();
    EXPECT_EQ(opened,
        (QStringList{QStringLiteral("help:") + Q(dir / "usr/share/tovi"),
            QStringLiteral("about:") + Q(dir / "data/tovi")}));

    window->findChild<QAction*>(QString::number(kCmdExit))->trigger(); // "Выход"
    // The data folder did not exist before the run, so the file's presence also shows that the
    // folder was made.
    EXPECT_TRUE(fs::exists(dir / "data/tovi" / CameraFileName));
    EXPECT_TRUE(fs::exists(dir / "data/tovi" / OutlineFileName));
    EXPECT_EQ(Listing(dir / "usr"), installation) << "nothing is written into the installation";
}

TEST_F(TreeWindowTest, PortableProgramKeepsItsFilesBesideTheExecutable)
{
    fs::create_directories(dir / "portable");
    Touch(dir / "portable/Tovi.PAT");
    ScopedDataHome dataHome(dir / "data");
    TreeWindowEnvironment env = Env();
    env.folder.clear();
    env.executableFolder = Q(dir / "portable");
    auto window = Start(env);
    ASSERT_TRUE(window);
    EXPECT_EQ(CToviDlgProbe::Folder(*window), Q(dir / "portable"));
    EXPECT_EQ(CToviDlgProbe::ShareFolder(*window), Q(dir / "portable"));
    window->findChild<QAction*>(QString::number(kCmdExit))->trigger();
    EXPECT_TRUE(fs::exists(dir / "portable" / CameraFileName));
    // The exit has written its files by now, so this shows that not even an empty user folder was
    // made on the way.
    EXPECT_FALSE(fs::exists(dir / "data"));
}

struct BesideCase {
    const char* name;
    const char* exeFolder; // below the temporary folder
    bool bWritable;        // what the writability check answers
};

class FilesBesideAnInstalledCopyTest : public TreeWindowTest,
                                       public ::testing::WithParamInterface<BesideCase> {
protected:
    // The answer about writing is supplied by the case, so the read-only case works without real
    // permissions, even for root. With usr/bin the layout alone must be recognised; with
    // usr/readonly only the refusal can lead to the user folder.
    TreeWindowEnvironment InstalledEnv() const
    {
        TreeWindowEnvironment env = Env();
        env.folder.clear();
        env.executableFolder = Q(dir / GetParam().exeFolder);
        const bool writable = GetParam().bWritable;
        env.folderWritable = [writable](const QString&) { return writable; };
        return env;
    }
};

TEST_P(FilesBesideAnInstalledCopyTest, AreReadWhileTheDataFolderHasNoneAndNeverWritten)
{
    Touch(dir / "usr/share/tovi/Tovi.PAT");
    const fs::path exe = dir / GetParam().exeFolder;
    fs::create_directories(exe);
    CameraTable table;
    table.Append(CameraRecord::Group(u"Офис"));
    table.Append(Cam(u"Вход"));
    // The writers' result tests true on failure, hence the inverted check here and for the
    // settings below.
    ASSERT_FALSE(WriteCameraFile(exe / CameraFileName, table));
    WriteBytes(exe / OutlineFileName, Utf16Bytes(u"Офис\r\n\tВход\r\n"));
    SettingsRecord settings;
    settings.SetTopLeftCamera(u"Вход");
    ASSERT_FALSE(WriteSettingsFile(exe / SettingsFileName, settings));
    const auto installation = Listing(dir / "usr");
    const auto cameraBytes = ReadBytes(exe / CameraFileName);
    ScopedDataHome dataHome(dir / "data");
    {
        // This window is gone at the end of the block, so the files compared afterwards are those
        // its exit left.
        auto window = Start(InstalledEnv());
        ASSERT_TRUE(window);
        EXPECT_EQ(CToviDlgProbe::Folder(*window), Q(dir / "data/tovi"));
        // Reading and writing part here: the folder above is where files go, this one is where
        // they came from.
        EXPECT_EQ(CToviDlgProbe::StoreSource(*window), Q(exe));
        ASSERT_NE(Item(*window, QStringLiteral("Офис/Вход")), nullptr)
            << "the tree shows the files beside it";
        EXPECT_TRUE(CameraTreeWidget::IsBold(Item(*window, QStringLiteral("Офис"))));
        EXPECT_EQ(CToviDlgProbe::Cameras(*window).Count(), 2);
        EXPECT_EQ(CToviDlgProbe::Settings(*window).TopLeftCamera(), u"Вход");
        window->findChild<QAction*>(QString::number(kCmdExit))->trigger();
    }
    EXPECT_EQ(Listing(dir / "usr"), installation) << "the originals stay untouched";
    // Nothing was edited, so reading from one folder and writing to the other must give the same
    // bytes.
    EXPECT_EQ(ReadBytes(dir / "data/tovi" / CameraFileName), cameraBytes) << "written to the data folder";
    EXPECT_EQ(ReadBytes(dir / "data/tovi" / OutlineFileName), ReadBytes(exe / OutlineFileName));

    // From now on the data folder's own files are read; the settings file still comes from beside
    // the executable until the settings dialog has written one.
    WriteBytes(dir / "data/tovi" / OutlineFileName, Utf16Bytes(u"Вход\r\n"));
    auto again = Start(InstalledEnv());
    ASSERT_TRUE(again);
    EXPECT_EQ(CToviDlgProbe::StoreSource(*again), Q(dir / "data/tovi"));
    EXPECT_NE(Item(*again, QStringLiteral("Вход")), nullptr);
    // The new outline lists the camera without its group. A group in the tree would mean that the
    // outline beside the executable was read again.
    EXPECT_EQ(Item(*again, QStringLiteral("Офис")), nullptr);
    EXPECT_EQ(CToviDlgProbe::Settings(*again).TopLeftCamera(), u"Вход");
}

// One case for each way to count as installed: by the layout although writing is allowed, and by
// the refused write in a folder not named bin.
INSTANTIATE_TEST_SUITE_P(Layouts, FilesBesideAnInstalledCopyTest,
    ::testing::Values(BesideCase{"InstalledBinFolder", "usr/bin", true},
        BesideCase{"ReadOnlyFolder", "usr/readonly", false}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
} // namespace tovi::test
