// The splash stays above the tree window for its whole time on a real X server without a window
// manager, where nothing but the program decides the stacking: the tree window raises itself
// when it shows, after the splash is up.
#include <string>

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include "app/CSplashWnd.h"
#include "app/CToviApp.h"
#include "platform/ui/MessageBox.h"
#include "res/Pictures.h"
#include "tests/support/CToviAppProbe.h"
#include "tests/support/ChildHalf.h"
#include "tests/support/XvfbServer.h"
#include "tests/support/store/TempDir.h"
#include "treewnd/CToviDlg.h"

namespace tovi {
namespace {

// The second half of the test below, inside its own X server (it needs the xcb platform).
TEST(SplashOnX, IsTheWindowUnderAPressWhileTheTreeWindowRuns)
{
    TOVI_CHILD_HALF();
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    test::TempDir dir;
    TreeWindowEnvironment env;
    env.folder = QString::fromStdString(dir.Folder());
    env.handleSignals = false;
    // Long enough that only the test ends it.
    env.showSplash = [](QWidget* owner) { CSplashWnd::ShowSplash(kBitmapSplash, 600000, owner); };
    CToviApp app(env);

    QString under;
    bool sampled = false;
    int turnsSinceExposed = 0;
    QTimer probe;
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        CToviDlg* window = CToviAppProbe::MainWindow(app);
        CSplashWnd* splash = CSplashWnd::Current();
        if (!window || !window->windowHandle() || !window->windowHandle()->isExposed() || !splash)
            return;
        // A few turns after the tree window is on the screen, as a user's first press would be.
        if (++turnsSinceExposed < 20)
            return;
        QWidget* top = QApplication::topLevelAt(splash->geometry().center());
        under = top ? top->objectName() : QStringLiteral("nothing");
        sampled = true;
        probe.stop();
        splash->HideSplash();
        window->done(IDCANCEL);
    });
    probe.start();
    app.InitInstance();
    ASSERT_TRUE(sampled);
    EXPECT_EQ(under.toStdString(), "174") << "the splash picture is the window under the press";
}

TEST(SplashOnX, StaysAboveTheTreeWindowWithoutAWindowManager)
{
    ASSERT_TRUE(test::XvfbServer::Available()) << "scripts/setup installs xvfb";
    test::XvfbServer server;
    ASSERT_TRUE(server.Running());
    std::string output;
    EXPECT_TRUE(test::RunChildHalf(
        "SplashOnX.IsTheWindowUnderAPressWhileTheTreeWindowRuns", server.Environment(), output))
        << output;
}

} // namespace
} // namespace tovi
