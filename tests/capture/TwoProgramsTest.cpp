// Two running programs on two cameras at once, each with a tile-1 worker: neither ever finds the
// other camera's bytes in the frames it saves through its temporary folder, and each one's
// temporary folder goes with it.
#include <filesystem>
#include <string>

#include <QProcess>

#include <gtest/gtest.h>

#include "tests/support/TestCameraServer.h"
#include "tests/support/child/ChildProgram.h"
#include "tests/support/child/ColourJpeg.h"
#include "tests/support/store/TempDir.h"

namespace tovi::test {
namespace {

constexpr int kBodySize = 300000; // passed on, not used: the bodies are ColourJpeg
constexpr int kCycles = 40;

TEST(TwoPrograms, NeverSeeEachOthersPictures)
{
    TestCameraServer camera;
    camera.Serve("/a.jpg", ScriptedAnswer::Ok(ColourJpeg('A')));
    camera.Serve("/b.jpg", ScriptedAnswer::Ok(ColourJpeg('B')));
    TempDir runtime;
    struct Program {
        const char* byte;
        const char* path; // on the camera
        QString folder;
        std::unique_ptr<QProcess> process;
    } programs[] = {{"A", "/a.jpg", {}, nullptr}, {"B", "/b.jpg", {}, nullptr}};
    for (Program& program : programs) {
        program.process = StartChildProgram(runtime.Path(),
            {QStringLiteral("capture"), QString::fromStdString(camera.Url(program.path)),
                QString::fromUtf8(program.byte), QString::number(kBodySize), QString::number(kCycles)},
            program.folder);
        ASSERT_TRUE(program.process) << program.path;
    }
    EXPECT_NE(programs[0].folder, programs[1].folder);
    for (Program& program : programs) {
        ASSERT_TRUE(program.process->waitForFinished(300000)) << program.path;
        EXPECT_EQ(program.process->exitCode(), 0) << program.path;
        const QStringList counts
            = QString::fromUtf8(program.process->readAllStandardOutput()).split(QLatin1Char(' '));
        ASSERT_EQ(counts.size(), 2) << program.path;
        EXPECT_EQ(counts[0].trimmed().toInt(), kCycles) << program.path;
        EXPECT_EQ(counts[1].trimmed().toInt(), 0)
            << program.path << ": saved frames that hold the other camera's bytes";
        EXPECT_FALSE(std::filesystem::exists(program.folder.toStdString())) << program.path;
    }
}

} // namespace
} // namespace tovi::test
