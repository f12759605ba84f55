// The built program as a whole: a copy of build/bin/tovi in a temporary folder (so that its
// folder is that folder), run offscreen and ended by a signal.
#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "store/CameraTable.h"
#include "store/StoreFiles.h"
#include "tests/support/ProcessStatus.h"
#include "tests/support/TestPaths.h"
#include "tests/support/store/TempDir.h"

namespace tovi::test {
namespace {

struct SignalCase {
    const char* what;
    std::vector<int> signalNumbers;
};

/// A copy of the program in "my programs #1" with a group and a camera, run until it waits in
/// its event loop.
class ProgramRun : public ::testing::Test {
protected:
    TempDir top;
    // The program's folder is wherever its executable is, whatever characters the name holds.
    std::filesystem::path dir = top / "my programs #1";
    std::filesystem::path runtime = top / "runtime";
    std::vector<std::uint8_t> outline{'O', 0, 0x0D, 0, 0x0A, 0, 9, 0, 'C', 0, 0x0D, 0, 0x0A, 0};
    std::vector<std::uint8_t> cameraBytes;
    QProcess process;
    qint64 pid = 0;

    void StartProgram(QProcess::ProcessChannelMode channels)
    {
        const std::filesystem::path program = BinDir() / "tovi";
        ASSERT_TRUE(std::filesystem::exists(program)) << "build the program first: " << program;
        std::filesystem::create_directory(dir);
        std::filesystem::copy_file(program, dir / "tovi");
        CameraTable table;
        table.Append(CameraRecord::Group(u"Офис"));
        table.Append(CameraRecord::Camera(u"Вход", u"127.0.0.1:9", u"snap.jpg", u"", u""));
        ASSERT_FALSE(WriteCameraFile(dir / CameraFileName, table));
        WriteBytes(dir / OutlineFileName, outline);
        cameraBytes = ReadBytes(dir / CameraFileName);

        // The run's temporary folder is made in a runtime folder of the test's own.
        std::filesystem::create_directory(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime.string()));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(QString::fromStdString(top.Path().string()));
        process.setProcessChannelMode(channels);
        process.start(QString::fromStdString((dir / "tovi").string()), {});
        ASSERT_TRUE(process.waitForStarted(10000));
        pid = process.processId();

        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline
            && !(CatchesSignal(pid, SIGTERM) && WaitsInEventLoop(pid)))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(CatchesSignal(pid, SIGTERM)) << "the program never got to its event loop";
        // Settle: the first wait in the event loop may still come before the window's run.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }

    /// Ends the run with SIGTERM while the camera file cannot be written (a folder stands in its
    /// place): the program says so on standard error, in the interface's language.
    QString EndWithAFailedWrite(const std::vector<int>& signalNumbers = {SIGTERM})
    {
        std::filesystem::remove(dir / CameraFileName);
        std::filesystem::create_directory(dir / CameraFileName);
        for (const int number : signalNumbers)
            EXPECT_EQ(::kill(static_cast<pid_t>(pid), number), 0);
        const bool finished = process.waitForFinished(20000);
        if (!finished)
            ::kill(static_cast<pid_t>(pid), SIGKILL);
        EXPECT_TRUE(finished) << "the end waits for somebody";
        return QString::fromLocal8Bit(process.readAllStandardError());
    }
};

class ProgramTest : public ProgramRun, public ::testing::WithParamInterface<SignalCase> { };

TEST_P(ProgramTest, SignalEndsTheRunLikeExitAndWritesTheFiles)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram(QProcess::ForwardedErrorChannel));
    // The running program has its own temporary folder, named after its process.
    std::vector<std::string> running;
    for (const auto& entry : std::filesystem::directory_iterator(runtime / "tovi"))
        running.push_back(entry.path().filename().string());
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(running[0].rfind(std::to_string(pid) + "-", 0), 0u) << running[0];
    // The program has read both files; only its shutdown can bring them back.
    std::filesystem::remove(dir / CameraFileName);
    std::filesystem::remove(dir / OutlineFileName);

    for (const int number : GetParam().signalNumbers)
        ASSERT_EQ(::kill(static_cast<pid_t>(pid), number), 0);
    ASSERT_TRUE(process.waitForFinished(20000)) << GetParam().what;
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << GetParam().what;
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(ReadBytes(dir / CameraFileName), cameraBytes) << GetParam().what;
    EXPECT_EQ(ReadBytes(dir / OutlineFileName), outline) << GetParam().what;
    EXPECT_FALSE(std::filesystem::exists(dir / SettingsFileName));
    EXPECT_TRUE(std::filesystem::is_empty(runtime / "tovi")) << "the run's temporary folder is gone";
}

// A service stop or a logout must not hang on a box nobody answers.
TEST_P(ProgramTest, ASignalEndWhoseWriteFailsTellsStandardErrorAndEnds)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram(QProcess::SeparateChannels));
    std::filesystem::remove(dir / OutlineFileName);
    const QString logged = EndWithAFailedWrite(GetParam().signalNumbers);
    EXPECT_NE(logged.indexOf(QStringLiteral("Не удалось записать файл")), -1) << logged.toStdString();
    EXPECT_NE(logged.indexOf(QStringLiteral("Tovi.cdb")), -1) << logged.toStdString();
    EXPECT_EQ(ReadBytes(dir / OutlineFileName), outline) << "the other file is written";
}

// Tovi.ini written by hand as the README shows it turns the interface English; the line on
// standard error is the program's own text, so it shows the language the run chose.
TEST_F(ProgramRun, TheLanguageWrittenAsTheReadmeShowsIsTheInterfacesLanguage)
{
    struct Case {
        const char* what;
        const char* ini;
        bool translations; // the program's translations/ folder is there
        bool english;
    };
    for (const Case& c : {Case{"as the README shows", "[Interface]\nLanguage=en\n", true, true},
             Case{"an earlier version's file", "[%General]\nLanguage=en\n", true, true},
             Case{"no translation to read", "[Interface]\nLanguage=en\n", false, false}}) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir);
        std::filesystem::remove_all(runtime);
        std::filesystem::create_directory(dir);
        const std::string ini = c.ini;
        WriteBytes(dir / "Tovi.ini", std::vector<std::uint8_t>(ini.begin(), ini.end()));
        if (c.translations)
            std::filesystem::copy(BinDir() / "translations", dir / "translations");
        ASSERT_NO_FATAL_FAILURE(StartProgram(QProcess::SeparateChannels));
        const QString logged = EndWithAFailedWrite();
        EXPECT_NE(logged.indexOf(QStringLiteral("Tovi.cdb")), -1) << logged.toStdString();
        if (c.english) {
            EXPECT_NE(logged.indexOf(QStringLiteral("Could not write")), -1) << logged.toStdString();
            EXPECT_FALSE(logged.contains(QRegularExpression(QStringLiteral("[\\x{0400}-\\x{04FF}]"))))
                << logged.toStdString();
        } else {
            EXPECT_NE(logged.indexOf(QStringLiteral("Не удалось записать файл")), -1) << logged.toStdString();
            // One line names the file that could not be read.
            const QString missing = QString::fromStdString((dir / "translations" / "tovi_en.qm").string());
            EXPECT_EQ(logged.count(missing), 1) << logged.toStdString();
        }
        process.close();
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramTest,
    ::testing::Values(SignalCase{"SIGTERM", {SIGTERM}}, SignalCase{"SIGINT", {SIGINT}},
        SignalCase{"SIGTERM twice", {SIGTERM, SIGTERM}}));

} // namespace
} // namespace tovi::test
