// `cmake --install` of this build into a temporary DESTDIR: every file in its place, the desktop
// entry and the metainfo valid, and the installed program running from that tree.
#include <csignal>
#include <fstream>
#include <sys/inotify.h>
#include <unistd.h>

#include <QDateTime>
#include <QDialog>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "app/CHelpDlg.h"
#include "dialogs/CTemplateDlg.h"
#include "platform/ui/ModalRun.h"
#include "store/CameraTable.h"
#include "store/StoreFiles.h"
#include "tests/support/PathText.h"
#include "tests/support/ProcessStatus.h"
#include "tests/support/TestPaths.h"
#include "tests/support/WaitFor.h"
#include "tests/support/store/TempDir.h"
#include "treewnd/CToviDlg.h"
#include "treewnd/ExecutableFolder.h"

namespace tovi::test {
namespace {

namespace fs = std::filesystem;

// Used both for the list of expected files and for checking the pictures, so a new size is added
// in this one place.
constexpr int kIconSides[] = {16, 22, 24, 32, 48, 64, 128, 256};

// An exit code of -1 stands for every run without a normal exit: not started, timed out or
// crashed.
struct ToolRun {
    int exitCode = -1;
    QString output;
};

// Waits for the tool and returns its standard output and error merged, so that a failing
// expectation can print the tool's own explanation. It allows 30 seconds for the start and five
// minutes for the work. A tool that is not installed gives -1, and the test that needs it fails.
ToolRun RunTool(const QString& program, const QStringList& arguments,
    const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(30000) || !process.waitForFinished(300000))
        return {-1, program + QStringLiteral(" did not run")};
    // After a crash the exit code has no meaning, so it is replaced by -1 and cannot be taken for
    // a success.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
        QString::fromLocal8Bit(process.readAll())};
}

// Returns paths relative to root, sorted because a directory is walked in no fixed order; two
// lists can then be compared directly. Directories are left out, so an empty one does not show.
std::vector<fs::path> FilesBelow(const fs::path& root)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (!entry.is_directory())
            files.push_back(fs::relative(entry.path(), root));
    std::ranges::sort(files);
    return files;
}

/// One install of this build into a DESTDIR with the prefix /usr, shared by the tests below.
class InstallTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, since one install serves them all. The outcome
    // is stored rather than asserted here, and SetUp checks it before each test.
    static void SetUpTestSuite()
    {
        s_destDir = std::make_unique<TempDir>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // DESTDIR is put in front of the prefix, so with /usr the files land in the usr folder of
        // the temporary directory, the one Usr() returns.
        env.insert(QStringLiteral("DESTDIR"), PathText(s_destDir->Path()));
        const ToolRun install = RunTool(QStringLiteral("cmake"),
            {QStringLiteral("--install"), PathText(BinDir().parent_path()), QStringLiteral("--prefix"),
                QStringLiteral("/usr")},
            env);
        s_installOutput = install.output;
        s_bInstalled = install.exitCode == 0;
    }
    static void TearDownTestSuite() { s_destDir.reset(); }

    // After a failed install each test stops here and shows what cmake printed, instead of failing
    // on missing files.
    void SetUp() override { ASSERT_TRUE(s_bInstalled) << s_installOutput.toStdString(); }

    static fs::path Usr() { return s_destDir->Path() / "usr"; }

    /// The one file in share/<folder> whose name ends with suffix.
    static fs::path OnlyFile(const char* folder, const std::string& suffix)
    {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(Usr() / "share" / folder))
            if (entry.path().string().ends_with(suffix))
                found.push_back(entry.path());
        // A non-fatal check, as a fatal one can be used only in a function that returns nothing.
        // With no match the caller gets an empty path.
        EXPECT_EQ(found.size(), 1u) << folder;
        return found.empty() ? fs::path() : found.front();
    }

    // Static, because the framework creates a new fixture object for each test while the installed
    // tree has to last for all of them.
    static inline std::unique_ptr<TempDir> s_destDir;
    static inline bool s_bInstalled = false;
    static inline QString s_installOutput;
};

TEST_F(InstallTest, HoldsTheProgramItsFilesTheDesktopEntryTheMetainfoAndTheIcons)
{
    // Both files are found by their endings, so their base name is not written into this test; the
    // names found then go into the expected list.
    const fs::path desktop = OnlyFile("applications", ".desktop");
    const fs::path metainfo = OnlyFile("metainfo", ".metainfo.xml");
    std::vector<fs::path> expected{"bin/tovi", "share/tovi/Help.html", "share/tovi/Help_en.html",
        "share/tovi/translations/tovi_en.qm", "share/tovi/Tovi.PAT", fs::relative(desktop, Usr()),
        fs::relative(metainfo, Usr()), "share/man/man1/tovi.1.gz", "share/doc/tovi/copyright",
        "share/doc/tovi/changelog.gz", "share/doc/tovi/README.md", "share/lintian/overrides/tovi",
        "share/icons/hicolor/scalable/apps/tovi.svg"};
    // Adds eight pictures to the thirteen files above, 21 in all; side 48, for example, gives
    // 48x48/apps/tovi.png.
    for (const int side : kIconSides)
        expected.push_back(
            "share/icons/hicolor/" + std::to_string(side) + "x" + std::to_string(side) + "/apps/tovi.png");
    // FilesBelow returns a sorted list, so the expected one has to be in the same order to be
    // equal.
    std::ranges::sort(expected);
    EXPECT_EQ(FilesBelow(Usr()), expected) << "every listed file, and nothing else";
    // The files below usr are already known to match. An equal count from the root of the
    // temporary directory then means that none lies beside usr.
    EXPECT_EQ(FilesBelow(s_destDir->Path()).size(), expected.size()) << "nothing outside the prefix";

    EXPECT_EQ(::access((Usr() / "bin/tovi").c_str(), X_OK), 0);
    EXPECT_EQ(ReadBytes(Usr() / "share/tovi/Help.html"), ReadBytes(BinDir() / "Help.html"));
    EXPECT_EQ(ReadBytes(Usr() / "share/tovi/Tovi.PAT"), ReadBytes(BinDir() / "Tovi.PAT"));
    for (const int side : kIconSides) {
        const QImage icon(PathText(Usr()
            / ("share/icons/hicolor/" + std::to_string(side) + "x" + std::to_string(side)
                + "/apps/tovi.png")));
        // Compares the real size of the picture with the folder it is in, which a picture copied
        // into the wrong folder would fail.
        EXPECT_EQ(icon.size(), QSize(side, side)) << side;
        EXPECT_TRUE(icon.hasAlphaChannel()) << side;
    }
    const QImage scalable(PathText(Usr() / "share/icons/hicolor/scalable/apps/tovi.svg"));
    EXPECT_FALSE(scalable.isNull()) << "the scalable icon is a picture Qt can read";
}

TEST_F(InstallTest, DesktopEntryAndMetainfoValidateAndNameEachOther)
{
    const fs::path desktop = OnlyFile("applications", ".desktop");
    const fs::path metainfo = OnlyFile("metainfo", ".metainfo.xml");
    const ToolRun entry = RunTool(QStringLiteral("desktop-file-validate"), {PathText(desktop)});
    EXPECT_EQ(entry.exitCode, 0) << entry.output.toStdString();
    // The exit code does not tell of a mere warning, so the output is searched for one too.
    EXPECT_FALSE(entry.output.contains(QStringLiteral("error"))) << entry.output.toStdString();
    EXPECT_FALSE(entry.output.contains(QStringLiteral("warning"))) << entry.output.toStdString();
    // The option --no-net keeps the check from looking up the file's web addresses, so the result
    // does not depend on a connection.
    const ToolRun info = RunTool(QStringLiteral("appstreamcli"),
        {QStringLiteral("validate"), QStringLiteral("--no-net"), PathText(metainfo)});
    EXPECT_EQ(info.exitCode, 0) << info.output.toStdString();
    EXPECT_FALSE(info.output.contains(QStringLiteral("W: "))) << info.output.toStdString();
    EXPECT_FALSE(info.output.contains(QStringLiteral("E: "))) << info.output.toStdString();

    std::ifstream entryFile(desktop);
    const std::string entryText((std::istreambuf_iterator<char>(entryFile)), {});
    std::ifstream infoFile(metainfo);
    const QString infoText
        = QString::fromStdString(std::string((std::istreambuf_iterator<char>(infoFile)), {}));
    // The entry starts the installed program by name with the installed icon, in English by
    // default and in Russian for Russian desktops.
    for (const char* line :
        {"\nExec=tovi\n", "\nIcon=tovi\n", "\nName=Tovi+\n", "\nGenericName=Camera Viewer\n",
            "\nGenericName[ru]=Видеонаблюдение\n", "\nComment=View network cameras",
            "\nComment[ru]=Просмотр сетевых камер", "\nKeywords=camera;", "\nKeywords[ru]=камера;"})
        EXPECT_NE(entryText.find(line), std::string::npos) << line;
    // The stem drops only the last extension, so an id with dots in it stays whole. The metainfo
    // has to use it bare as its own id and with ".desktop" added as the launchable.
    const QString id = QString::fromStdString(desktop.stem().string());
    EXPECT_TRUE(infoText.contains(QStringLiteral("<id>") + id + QStringLiteral("</id>")));
    EXPECT_TRUE(infoText.contains(
        QStringLiteral("<launchable type=\"desktop-id\">") + id + QStringLiteral(".desktop</launchable>")));
    // Every screenshot (listed only where they are published) has a caption in both languages.
    const auto screenshots = infoText.count(QRegularExpression(QStringLiteral("<screenshot[ >]")));
    // The plain tag counts only captions without a language, so a Russian one cannot stand in for
    // the default. With no screenshots both counts are zero and the checks hold.
    EXPECT_EQ(infoText.count(QStringLiteral("<caption>")), screenshots);
    EXPECT_EQ(infoText.count(QStringLiteral("<caption xml:lang=\"ru\">")), screenshots);
    EXPECT_FALSE(infoText.contains(QStringLiteral("example.org")));
    EXPECT_TRUE(
        infoText.contains(QRegularExpression(QStringLiteral("<project_license>[^<]+</project_license>"))));
}

TEST_F(InstallTest, ReleaseDateComesFromTheChangelogAndTheDocumentsAreCompressedWithoutTimes)
{
    // Asks for the Date field alone, which the tool takes from the newest entry of the changelog.
    const ToolRun parsed = RunTool(QStringLiteral("dpkg-parsechangelog"),
        {QStringLiteral("-l"), PathText(SourceDir() / "install/changelog"), QStringLiteral("-S"),
            QStringLiteral("Date")});
    ASSERT_EQ(parsed.exitCode, 0) << parsed.output.toStdString();
    // The tool ends its output with a line break, which has to be trimmed before the date is
    // parsed.
    const QDateTime released = QDateTime::fromString(parsed.output.trimmed(), Qt::RFC2822Date);
    ASSERT_TRUE(released.isValid()) << parsed.output.toStdString();
    std::ifstream infoFile(OnlyFile("metainfo", ".metainfo.xml"));
    const std::string infoText((std::istreambuf_iterator<char>(infoFile)), {});
    // The day is taken in UTC: an entry written at 01:30 with the offset +0300 belongs to the day
    // before.
    const std::string date = released.toUTC().date().toString(Qt::ISODate).toStdString();
    EXPECT_NE(infoText.find("date=\"" + date + "\""), std::string::npos) << date;

    for (const char* file : {"share/man/man1/tovi.1.gz", "share/doc/tovi/changelog.gz"}) {
        const auto bytes = ReadBytes(Usr() / file);
        // The fixed part of a gzip header is 10 bytes long; shorter data would make the indexing
        // below run past the end.
        ASSERT_GE(bytes.size(), 10u) << file;
        // The gzip header's time (bytes 4..7) is zero and no name is stored (flag bit 3).
        EXPECT_EQ(bytes[4] | bytes[5] | bytes[6] | bytes[7], 0) << file;
        EXPECT_EQ(bytes[3] & 0x08, 0) << file;
    }
}

/// Reports when a file of a folder has been read and closed.
class ReadWatch final {
public:
    // Non-blocking, so that Seen can be called again and again and returns at once when nothing
    // has happened. Close-on-exec keeps the descriptor out of the program the test starts.
    explicit ReadWatch(const fs::path& folder)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // The folder is watched instead of the file, so each event brings the name of the file it
        // concerns.
        if (m_fd >= 0)
            ::inotify_add_watch(m_fd, folder.c_str(), IN_CLOSE_NOWRITE);
    }
    ~ReadWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // The object owns its descriptor; a copy would close the same one a second time.
    ReadWatch(const ReadWatch&) = delete;
    ReadWatch& operator=(const ReadWatch&) = delete;

    bool Valid() const { return m_fd >= 0; }
    /// True once name has been read (closed without writing) since the watch began.
    bool Seen(const std::string& name)
    {
        // Aligned for inotify_event, because the bytes are read in place through a pointer to that
        // type.
        alignas(inotify_event) char buffer[4096];
        ssize_t length;
        // Empties the queue. When no event is left, the non-blocking read returns -1 and the loop
        // ends.
        while ((length = ::read(m_fd, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // An event about the folder itself has no name and a length of 0, so its name must
                // not be read.
                if (event->len > 0 && name == event->name)
                    m_bSeen = true;
                // Records vary in length: a header of 16 bytes with a name field padded to 16 puts
                // the next record 32 bytes further on.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        // Reading an event removes it from the queue, so the flag remembers the find for later
        // calls. It is not tied to a name; use one watch for one file name.
        return m_bSeen;
    }

private:
    int m_fd;
    bool m_bSeen = false;
};

TEST_F(InstallTest, InstalledProgramRunsFromTheTreeAndKeepsItsFilesInTheUserDataFolder)
{
    TempDir home;
    const fs::path data = home / "data/tovi";
    fs::create_directories(data);
    CameraTable table;
    table.Append(CameraRecord::Camera(u"Вход", u"127.0.0.1:9", u"snap.jpg", u"", u""));
    ASSERT_FALSE(WriteCameraFile(data / CameraFileName, table));
    const std::vector<std::uint8_t> outline{
        0x12, 0x04, 0x45, 0x04, 0x3E, 0x04, 0x34, 0x04, 0x0D, 0, 0x0A, 0}; // "Вход"
    WriteBytes(data / OutlineFileName, outline);
    const auto cameraBytes = ReadBytes(data / CameraFileName);
    const auto installation = FilesBelow(s_destDir->Path());
    // Starts after the test has read the camera file itself. That read also closes the file
    // without writing, and an earlier watch would take it for the program's.
    ReadWatch reads(data);
    ASSERT_TRUE(reads.Valid());

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform needs no display. The two folders set below turn the program's user
    // data to the temporary home, away from that of whoever runs the test.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), PathText(home / "data"));
    env.insert(QStringLiteral("HOME"), PathText(home.Path()));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(PathText(home.Path()));
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(PathText(Usr() / "bin/tovi"), {});
    ASSERT_TRUE(process.waitForStarted(10000));
    const qint64 pid = process.processId();
    // The camera file is read last in the start-up, after the signal handler is in place.
    EXPECT_TRUE(WaitFor(
        [&] { return reads.Seen(CameraFileName) && CatchesSignal(pid, SIGTERM); }, std::chrono::seconds(60)))
        << "the installed program never read its camera file from the user's data folder";
    // Both files are deleted while the program runs. If they are there afterwards with the same
    // bytes, the program wrote them from memory when it closed.
    fs::remove(data / CameraFileName);
    fs::remove(data / OutlineFileName);
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGTERM), 0);
    ASSERT_TRUE(process.waitForFinished(30000));
    // A process ended by the signal itself would be reported as crashed; a normal exit with code 0
    // shows that the program caught it and closed on its own.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(ReadBytes(data / CameraFileName), cameraBytes);
    EXPECT_EQ(ReadBytes(data / OutlineFileName), outline);
    EXPECT_EQ(FilesBelow(s_destDir->Path()), installation) << "nothing is written into the installation";
}

TEST_F(InstallTest, InstalledTreeGivesTheHelpPageAndTheTemplates)
{
    TempDir home;
    // The folder of the executable is passed in, so the choice can be tested without starting the
    // installed program.
    const ProgramFolders folders = ChooseProgramFolders(
        PathText(Usr() / "bin") + QLatin1Char('/'), {PathText(home / "data"), PathText(home.Path())});
    ASSERT_TRUE(folders.bInstalled);
    EXPECT_EQ(folders.resources, PathText(Usr() / "share/tovi") + QLatin1Char('/'));

    QString helpText;
    // Starts at -1, so a list that was not found differs from one that was found empty.
    int templateRows = -1;
    // One handler serves both modal runs: the help window supplies the text and the template
    // dialog the row count, each being recognised by the widget it contains.
    ScopedModalHandler modal([&](QDialog& dialog) {
        if (auto* browser = dialog.findChild<QTextBrowser*>())
            helpText = browser->toPlainText();
        if (auto* list = dialog.findChild<QTreeWidget*>(QString::number(kCtlTemplateList)))
            templateRows = list->topLevelItemCount();
    });
    CHelpDlg help(nullptr, folders.resources);
    RunModal(help);
    CTemplateDlg picker(nullptr, folders.resources.toStdString());
    RunModal(picker);

    // The page shown is the installed Help.html, the rows those of the installed Tovi.PAT.
    QTextDocument installedPage;
    std::ifstream page(Usr() / "share/tovi/Help.html");
    // The installed page goes through the same HTML to plain text conversion as the one shown, so
    // the two texts can be compared without regard to the markup.
    installedPage.setHtml(QString::fromStdString(std::string((std::istreambuf_iterator<char>(page)), {})));
    EXPECT_FALSE(helpText.isEmpty());
    EXPECT_EQ(helpText, installedPage.toPlainText());
    const auto templates = ReadTemplateFile(Usr() / "share/tovi");
    // Without this, a template file that could not be read and an empty list would agree with each
    // other at zero.
    EXPECT_FALSE(templates.empty());
    EXPECT_EQ(templateRows, static_cast<int>(templates.size()));
}

} // namespace
} // namespace tovi::test
