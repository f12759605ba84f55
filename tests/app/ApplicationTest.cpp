// The application object runs the tree window as the program's main window; the program ends
// when that run ends, however it ends.
#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include "app/CSplashWnd.h"
#include "app/CToviApp.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalRun.h"
#include "store/StoreFiles.h"
#include "tests/support/CToviAppProbe.h"
#include "tests/support/CToviDlgProbe.h"
#include "tests/support/store/TempDir.h"
#include "treewnd/CToviDlg.h"

namespace tovi {
namespace {

// Starts CToviApp on an empty temporary folder, ends its window in one of several ways and checks
// what the run leaves behind. The case's action is applied to the live window inside the modal
// handler, which then waits for the window to go. The main-window pointer is sampled there too,
// because it is null again once InitInstance returns. The camera and outline files are looked for
// after that return.
struct EndCase {
    const char* what;
    std::function<void(CToviDlg&)> end;
};

class ApplicationTest : public ::testing::TestWithParam<EndCase> { };

TEST_P(ApplicationTest, RunsTheTreeWindowAndWritesItsFilesWhenTheRunEnds)
{
    test::TempDir dir;
    TreeWindowEnvironment env;
    env.folder = QString::fromStdString(dir.Folder());
    env.handleSignals = false;
    CToviApp app(env);
    bool wasMainWindow = false;
    bool runEnded = false;
    ScopedModalHandler modal([&](QDialog& dialog) {
        auto* window = qobject_cast<CToviDlg*>(&dialog);
        // A failed assertion leaves the lambda alone, so both flags stay false and the checks
        // after the run fail as well.
        ASSERT_NE(window, nullptr);
        wasMainWindow = CToviAppProbe::MainWindow(app) == window && CToviDlgProbe::IsRunning(*window);
        GetParam().end(*window);
        QElapsedTimer timer;
        timer.start();
        // Closing may need queued events, so they are pumped here; the limit of 5000 ms turns a
        // window that stays open into a failed check instead of a hang.
        while (dialog.isVisible() && timer.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        runEnded = !dialog.isVisible();
    });
    EXPECT_FALSE(app.InitInstance()) << "no message loop of the application's own";
    EXPECT_TRUE(wasMainWindow);
    EXPECT_TRUE(runEnded) << GetParam().what;
    EXPECT_EQ(CToviAppProbe::MainWindow(app), nullptr);
    EXPECT_TRUE(std::filesystem::exists(dir / CameraFileName)) << GetParam().what;
    EXPECT_TRUE(std::filesystem::exists(dir / OutlineFileName)) << GetParam().what;
    // A splash window can still be current after the run, so it is hidden before the next case.
    if (CSplashWnd* splash = CSplashWnd::Current())
        splash->HideSplash();
}

INSTANTIATE_TEST_SUITE_P(Endings, ApplicationTest,
    ::testing::Values(EndCase{"ok", [](CToviDlg& w) { w.done(IDOK); }},
        EndCase{"Выход", [](CToviDlg& w) { w.findChild<QAction*>(QString::number(kCmdExit))->trigger(); }},
        EndCase{"application quits", [](CToviDlg&) {
                    // The signal is invoked by name, which reaches its receivers without ending
                    // the test process.
                    QMetaObject::invokeMethod(
                        QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection);
                }}));

} // namespace
} // namespace tovi
