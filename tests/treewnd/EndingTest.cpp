// Ending the program while the viewer is open: the tree window's real modal run, a real viewer
// on a loopback camera, and SIGTERM through the tree window's signal pipe.
#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "platform/image/DrawingSurface.h"
#include "tests/support/CToviDlgProbe.h"
#include "tests/support/CViewerDlgProbe.h"
#include "tests/support/UiEvents.h"
#include "tests/support/WaitFor.h"
#include "tests/treewnd/TreeWindowFixture.h"
#include "treewnd/SignalPipe.h"
#include "viewer/CViewerDlg.h"

namespace tovi::test {
namespace {

// Checks how a run ends when a signal arrives, and how a failed write is reported then and on the
// user's own exit. The first two tests run the window modally, so their steps sit in callbacks: a
// 20 ms timer looks for the open viewer inside the nested event loop, and DoModal comes back when
// the signal has ended the run. The failed-write tests call a started window directly, and the
// last test needs only a forked child. SetUp keeps the bytes of the camera and outline files as
// the state to compare with after the run.
constexpr int kWaitMs = 1000;

class EndingTest : public LoopbackCameraTest {
protected:
    void SetUp() override
    {
        LoopbackCameraTest::SetUp();
        m_cameraBytes = Bytes(CameraFileName);
        m_outlineBytes = Bytes(OutlineFileName);
    }

    // Null when no modal window is open and also when the active one is another kind of dialog, so
    // callers test the result first.
    static CViewerDlg* OpenViewer() { return qobject_cast<CViewerDlg*>(QApplication::activeModalWidget()); }

    // The button's object name is the command number in decimal. A button that isn't found makes
    // the tap do nothing, without failing the test.
    static void TapButton(CViewerDlg& viewer, int command)
    {
        if (auto* button
            = CViewerDlgProbe::CommandBar(viewer)->findChild<QToolButton*>(QString::number(command)))
            Tap(*button);
    }

    std::vector<std::uint8_t> m_cameraBytes;
    std::vector<std::uint8_t> m_outlineBytes;
};

TEST_F(EndingTest, SigtermDuringABurstOfTapsEndsTheRunRightAfterTheWaitWithTheFilesWritten)
{
    TreeWindowEnvironment env = Env();
    env.handleSignals = true;
    env.viewer.stopWaitMs = kWaitMs;
    // Only the waits from the user's tap on: the viewer may restart once by itself when the
    // maximized window gets its size.
    bool tapped = false;
    int waits = 0;
    int waitsAtSignal = -1;
    // Called as a wait starts, so what it does happens in the middle of that wait. Waits before
    // the user's tap are left out of the count.
    env.viewer.stopWaitStarted = [&] {
        CViewerDlg* viewer = OpenViewer();
        if (!tapped || !viewer)
            return;
        // Only the first counted wait gets the taps and the signal. The closing wait comes through
        // here too: it brings the count to 2 and must not raise a second signal.
        if (++waits != 1)
            return;
        for (int i = 0; i < 50; ++i) {
            TapButton(*viewer, kCmdPause);
            TapButton(*viewer, kCmdContinue);
        }
        ASSERT_EQ(std::raise(SIGTERM), 0);
        // Still 1 if none of the 100 taps above started a wait of its own.
        waitsAtSignal = waits;
        for (int i = 0; i < 50; ++i) {
            TapButton(*viewer, kCmdContinue);
            TapButton(*viewer, kCmdLayout21);
        }
    };
    CToviDlg window(env);

    // The user opens the camera and, once its picture has come, taps continue.
    OpenCameraSoon(window);
    QTimer user;
    user.setInterval(20);
    QObject::connect(&user, &QTimer::timeout, [&] {
        CViewerDlg* viewer = OpenViewer();
        // The tap has to hold off until the camera was asked, no wait is running and the surface
        // has the drawing area's size. An earlier tap could fall into the viewer's own restart and
        // be counted with it.
        if (tapped || !viewer || m_server.RequestCount() == 0 || CViewerDlgProbe::IsWaiting(*viewer)
            || CViewerDlgProbe::Surface(*viewer)->Size() != CViewerDlgProbe::DrawingArea(*viewer).size())
            return;
        // Set before the tap, because the wait may start inside that call and stopWaitStarted
        // skips waits while this is false.
        tapped = true;
        user.stop();
        TapButton(*viewer, kCmdContinue);
    });
    user.start();

    window.DoModal();
    EXPECT_TRUE(tapped) << "the viewer never showed its camera";
    EXPECT_EQ(waitsAtSignal, 1) << "the signal came during the continue's wait";
    EXPECT_EQ(waits, 2) << "after the signal only the viewer's own closing wait ran";
    EXPECT_TRUE(CToviDlgProbe::HasWritten(window)) << "the run did not end like \"Выход\"";
    EXPECT_EQ(Bytes(CameraFileName), m_cameraBytes);
    EXPECT_EQ(Bytes(OutlineFileName), m_outlineBytes);
    EXPECT_FALSE(Exists(SettingsFileName));
}

TEST_F(EndingTest, ASecondSignalWhileTheFirstOnesEndStillWaitsEndsAtOnce)
{
    TreeWindowEnvironment env = Env();
    env.handleSignals = true;
    env.viewer.stopWaitMs = kWaitMs;
    std::vector<int> endedAtOnce;
    bool writtenBefore = true;
    // The callback is made before the window exists, so it reaches the window through this
    // pointer, filled in right after construction.
    CToviDlg* windowPointer = nullptr;
    // Stands in for ending the process: it notes the signal's number and whether the files were
    // written by then, and the test goes on.
    env.endAtOnce = [&](int number) {
        endedAtOnce.push_back(number);
        writtenBefore = CToviDlgProbe::HasWritten(*windowPointer);
    };
    CToviDlg window(env);
    windowPointer = &window;
    OpenCameraSoon(window);
    QTimer user;
    user.setInterval(20);
    bool signalled = false;
    QObject::connect(&user, &QTimer::timeout, [&] {
        CViewerDlg* viewer = OpenViewer();
        if (signalled || !viewer || m_server.RequestCount() == 0)
            return;
        signalled = true;
        user.stop();
        // Both signals are raised in one callback, with no return to the event loop between them.
        // Their numbers differ, so the recorded list shows which of them took the quick way out.
        ASSERT_EQ(std::raise(SIGTERM), 0);
        ASSERT_EQ(std::raise(SIGINT), 0);
    });
    user.start();
    window.DoModal();
    ASSERT_TRUE(signalled) << "the viewer never asked its camera";
    EXPECT_EQ(endedAtOnce, (std::vector<int>{SIGINT}))
        << "the first signal ends the run, the second the process";
    EXPECT_FALSE(writtenBefore) << "the second signal did not wait for the first one's end";
}

TEST_F(EndingTest, AnUnattendedEndWithAFailedWriteShowsNoBoxAndTellsStandardError)
{
    auto window = Start();
    ASSERT_TRUE(window);
    // A folder with the file's name makes the write fail even for root, whom permission bits would
    // not stop.
    std::filesystem::remove(dir / CameraFileName);
    std::filesystem::create_directory(dir / CameraFileName);
    ScopedMessages boxes;
    testing::internal::CaptureStderr();
    window->OnSignal(SIGTERM);
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(CToviDlgProbe::HasWritten(*window));
    EXPECT_TRUE(boxes.shown.empty()) << "nobody is there to answer a box";
    EXPECT_NE(QString::fromLocal8Bit(logged).indexOf(QStringLiteral("Не удалось записать файл")), -1)
        << logged;
    EXPECT_EQ(Bytes(OutlineFileName), m_outlineBytes) << "the other file is still written";
}

TEST_F(EndingTest, TheUsersExitStillShowsTheBoxForAFailedWrite)
{
    auto window = Start();
    ASSERT_TRUE(window);
    std::filesystem::remove(dir / CameraFileName);
    std::filesystem::create_directory(dir / CameraFileName);
    ScopedMessages boxes;
    window->RunCommand(kCmdExit);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].text.indexOf(QStringLiteral("Не удалось записать файл")), -1);
}

TEST(SignalEnd, EndProcessEndsByTheSignalItself)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        struct sigaction ignore { };
        // The system discards an ignored signal, so the child dies of SIGTERM only if EndProcess
        // brings back the default action first.
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGTERM, &ignore, nullptr); // even a caught or ignored signal's
        SignalPipe::EndProcess(SIGTERM);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Tells death by the signal from an ordinary exit: a child leaving with code 143 (128 + 15)
    // would fail here.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

} // namespace
} // namespace tovi::test
