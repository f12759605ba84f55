// The tree window on screens of every size: the default size where it fits, never larger than the
// available area, always on it, with its bar and the view button in reach.
#include <QApplication>
#include <QToolButton>

#include "tests/support/WaitFor.h"
#include "tests/treewnd/TreeWindowFixture.h"

namespace tovi::test {
namespace {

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
    QApplication::processEvents();
    const QSize frame = FrameSize(*window);
    EXPECT_EQ(window->size(), c.size.boundedTo(c.area.size() - frame));
    EXPECT_TRUE(c.area.contains(window->frameGeometry())) << "the window stays on the screen";
    for (const int name : {str::FileMenu, str::CameraMenu, kCmdView}) {
        auto* button = window->findChild<QToolButton*>(QString::number(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_TRUE(button->isVisible()) << name;
        const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
        EXPECT_TRUE(c.area.contains(onScreen)) << name << " lies outside the available area";
    }
}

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
    EXPECT_EQ(window->frameGeometry().center(), area.center());
}

} // namespace
} // namespace tovi::test
