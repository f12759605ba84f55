// The tree window on screens of every size: the default size where it fits, never larger than the
// available area, always on it, with its bar and the view button in reach.
#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "tests/support/WaitFor.h"
#include "tests/treewnd/TreeWindowFixture.h"

namespace tovi::test {
namespace {

// Starts the tree window on made-up screens and checks its size, its place and the reach of its
// buttons. The screen tests hand the window a fixed rectangle through availableArea before it
// starts, then compare sizes without the frame and places with it. RememberTest runs the window
// twice in one folder, so that the second run finds the place the first one stored on closing. The
// last test leaves geometry aside and checks the menu commands' keys, ending the run with one of
// them.
struct ScreenCase {
    const char* name;
    QRect area;
    QSize size; // without a window frame
};

/// What the window frame adds on each side (the offscreen platform draws one, as a window
/// manager does).
QSize FrameSize(const QWidget& window)
{
    return window.frameGeometry().size() - window.geometry().size();
}

class GeometryTest : public TreeWindowTest, public ::testing::WithParamInterface<ScreenCase> { };

TEST_P(GeometryTest, FitsTheAvailableAreaWithTheBarInReach)
{
    const ScreenCase& c = GetParam();
    TreeWindowEnvironment env = Env();
    env.availableArea = [area = c.area] { return area; };
    auto window = Start(env);
    ASSERT_TRUE(window);
    // Lets the events of showing the window run first, because the frame is measured next.
    QApplication::processEvents();
    const QSize frame = FrameSize(*window);
    // Width and height are bounded separately, after the frame is taken off the area. In the 480
    // by 640 case a frame of, say, 4 by 24 would leave 476 by 616.
    EXPECT_EQ(window->size(), c.size.boundedTo(c.area.size() - frame));
    EXPECT_TRUE(c.area.contains(window->frameGeometry())) << "the window stays on the screen";
    for (const int name : {str::FileMenu, str::CameraMenu, kCmdView}) {
        auto* button = window->findChild<QToolButton*>(QString::number(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_TRUE(button->isVisible()) << name;
        // Global coordinates, as the area need not start at zero: the second screen begins at x =
        // 1920.
        const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
        EXPECT_TRUE(c.area.contains(onScreen)) << name << " lies outside the available area";
    }
}

// The sizes follow from a default of 480 by 640 cut to the area on each axis: 800 by 600 leaves
// 480 by 600, and a panel of 32 at the top leaves 480 by 568.
INSTANTIATE_TEST_SUITE_P(Screens, GeometryTest,
    ::testing::Values(ScreenCase{"Desktop", QRect(0, 0, 1920, 1080), QSize(480, 640)},
        ScreenCase{"Exactly", QRect(0, 0, 480, 640), QSize(480, 640)},
        ScreenCase{"Svga", QRect(0, 0, 800, 600), QSize(480, 600)},
        ScreenCase{"SvgaWithATopPanel", QRect(0, 32, 800, 568), QSize(480, 568)},
        ScreenCase{"Narrow", QRect(100, 50, 320, 240), QSize(320, 240)},
        ScreenCase{"SecondScreen", QRect(1920, 0, 1280, 1024), QSize(480, 640)}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(TreeWindowTest, ADesktopScreenGetsTheDefaultSizeInItsMiddle)
{
    TreeWindowEnvironment env = Env();
    const QRect area(0, 0, 1920, 1080);
    env.availableArea = [area] { return area; };
    auto window = Start(env);
    ASSERT_TRUE(window);
    // The frame is centred, not the client area; the middle of this screen is (959, 539) in
    // QRect's whole numbers.
    EXPECT_EQ(window->frameGeometry().center(), area.center());
}

/// Ends a first run with the window at `left` (frame top left, client size) and starts the next.
class RememberTest : public TreeWindowTest {
protected:
    const QRect m_area{0, 0, 1920, 1080};

    std::unique_ptr<CToviDlg> RunTwice(const QRect& left)
    {
        TreeWindowEnvironment env = Env();
        env.availableArea = [area = m_area] { return area; };
        {
            // The first window must be closed and gone before the second starts, which is why it
            // has a block of its own. A failed start gives null, and the caller's assertion
            // reports it.
            auto window = Start(env);
            if (!window)
                return nullptr;
            // The first placing has to be over before the test moves the window, or it could undo
            // the move.
            QApplication::processEvents();
            window->resize(left.size());
            window->move(left.topLeft());
            QApplication::processEvents();
            // Ends the run, which stores the place for the next start.
            window->DestroyWindow();
        }
        auto window = Start(env);
        QApplication::processEvents();
        return window;
    }
};

TEST_F(RememberTest, TheNextRunOpensWhereTheLastEnded)
{
    auto window = RunTwice(QRect(300, 200, 700, 500));
    ASSERT_TRUE(window);
    EXPECT_TRUE(Exists("Tovi.ini"));
    EXPECT_EQ(window->size(), QSize(700, 500));
    EXPECT_EQ(window->pos(), QPoint(300, 200));
}

TEST_F(RememberTest, APlaceOffTheScreenIsPulledBackOntoIt)
{
    // 1800 + 400 passes the right edge at 1920 and 900 + 300 the bottom at 1080. The size itself
    // fits, so only the place may change.
    auto window = RunTwice(QRect(1800, 900, 400, 300));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->size(), QSize(400, 300));
    EXPECT_EQ(window->frameGeometry().right(), m_area.right());
    EXPECT_EQ(window->frameGeometry().bottom(), m_area.bottom());
}

TEST_F(RememberTest, ASizeLargerThanTheScreenIsBoundedToIt)
{
    auto window = RunTwice(QRect(0, 0, 4000, 3000));
    ASSERT_TRUE(window);
    // Here the frame fills the screen, so the client size is smaller than 1920 by 1080 by the
    // frame's share.
    EXPECT_EQ(window->frameGeometry(), m_area);
}

TEST_F(TreeWindowTest, TheMenusShowTheCommandsKeysAndTheKeysRunThem)
{
    auto window = Start();
    ASSERT_TRUE(window);
    const std::pair<int, QKeySequence> keys[] = {{kCmdAddCamera, QKeySequence(QStringLiteral("Ctrl+N"))},
        {kCmdAddGroup, QKeySequence(QStringLiteral("Ctrl+G"))},
        {kCmdEdit, QKeySequence(QStringLiteral("F2"))}, {kCmdDelete, QKeySequence(QStringLiteral("Del"))},
        {kCmdHelp, QKeySequence(QStringLiteral("F1"))}, {kCmdExit, QKeySequence(QStringLiteral("Ctrl+Q"))}};
    for (const auto& [command, key] : keys) {
        auto* action = window->findChild<QAction*>(QString::number(command));
        ASSERT_NE(action, nullptr) << command;
        EXPECT_EQ(action->shortcut(), key) << command;
        // Held by the window, so the key works while the menus are closed.
        EXPECT_TRUE(window->actions().contains(action)) << command;
        // The objects the action was added to; a menu among them means that the key is shown
        // beside an entry.
        const QList<QObject*> shownIn = action->associatedObjects();
        EXPECT_TRUE(std::ranges::any_of(shownIn, [](QObject* o) {
            return qobject_cast<QMenu*>(o) != nullptr;
        })) << command;
    }
    // The other entries keep no key.
    for (const int command : {kCmdSettings, kCmdAbout})
        EXPECT_TRUE(window->findChild<QAction*>(QString::number(command))->shortcut().isEmpty()) << command;
    // Ctrl+Q ends the run as "Выход" does.
    window->activateWindow();
    // Activation arrives through the event loop, and a window shortcut works only in the active
    // window, so the key press has to wait for it.
    ASSERT_TRUE(
        WaitFor([&] { return QApplication::activeWindow() == window.get(); }, std::chrono::seconds(10)));
    QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(WaitFor([&] { return !window->isVisible(); }, std::chrono::seconds(10)));
    EXPECT_EQ(window->result(), IDCANCEL);
}

} // namespace
} // namespace tovi::test
