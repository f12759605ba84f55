// The built program as a whole: a copy of build/bin/tovi in a temporary folder (so that its
// folder is that folder), run offscreen and ended by a signal.
#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include "store/CameraTable.h"
#include "store/StoreFiles.h"
#include "tests/support/ProcessStatus.h"
#include "tests/support/TestPaths.h"
#include "tests/support/store/TempDir.h"

namespace tovi::test {
namespace {

// True while the process sleeps in its event loop (it has passed its start-up).
bool WaitsInEventLoop(qint64 pid)
{
    std::ifstream wchan("/proc/" + std::to_string(pid) + "/wchan");
    std::string name;
    wchan >> name;
    return name.find("poll") != std::string::npos;
}

struct SignalCase {
    const char* what;
    std::vector<int> signalNumbers;
};

/// A copy of the program in "my programs #1" with a group and a camera, run until it waits in
/// its event loop.
class ProgramTest : public ::testing::TestWithParam<SignalCase> {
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
};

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
    std::filesystem::remove(dir / CameraFileName);
    std::filesystem::create_directory(dir / CameraFileName);
    std::filesystem::remove(dir / OutlineFileName);
    for (const int number : GetParam().signalNumbers)
        ASSERT_EQ(::kill(static_cast<pid_t>(pid), number), 0);
    const bool finished = process.waitForFinished(20000);
    if (!finished)
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    ASSERT_TRUE(finished) << GetParam().what << ": the end waits for somebody";
    const QString logged = QString::fromLocal8Bit(process.readAllStandardError());
    EXPECT_NE(logged.indexOf(QStringLiteral("Не удалось записать файл")), -1) << logged.toStdString();
    EXPECT_NE(logged.indexOf(QStringLiteral("Tovi.cdb")), -1) << logged.toStdString();
    EXPECT_EQ(ReadBytes(dir / OutlineFileName), outline) << "the other file is written";
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramTest,
    ::testing::Values(SignalCase{"SIGTERM", {SIGTERM}}, SignalCase{"SIGINT", {SIGINT}},
        SignalCase{"SIGTERM twice", {SIGTERM, SIGTERM}}));

} // namespace
} // namespace tovi::test
