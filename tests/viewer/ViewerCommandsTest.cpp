/*
 * Checks the viewer's command table and what is built from it: the key lookup, the tooltip and
 * help texts, and the buttons of the three tool bars. The table is the reference, so the expected
 * order and contents are worked out by walking its rows. The bar test opens a viewer window twice,
 * alone and on a group, because some rows get a button only for a group.
 */
#include "viewer/ViewerCommands.h"

#include <set>
#include <vector>

#include <QAction>
#include <QToolBar>

#include <gtest/gtest.h>

#include "platform/ui/StringTable.h"
#include "res/Numbers.h"
#include "tests/viewer/ViewerFixture.h"

namespace tovi {
namespace {

using namespace tovi::test;

TEST(ViewerCommandsTest, EveryRowHasItsOwnNumberANameAHandlerAndItsKeysText)
{
    std::set<int> numbers;
    for (const ViewerCommand& row : ViewerCommandTable()) {
        // insert() reports false for a number already in the set, so a second row with the same
        // command fails here.
        EXPECT_TRUE(numbers.insert(row.command).second) << row.command;
        EXPECT_NE(row.handler, nullptr) << row.command;
        const ViewerCommandText text = CommandText(row);
        EXPECT_FALSE(text.name.isEmpty()) << row.command;
        // Every command is run by a key, and the tooltip and the help name that key.
        EXPECT_NE(row.keys[0], 0) << row.command;
        EXPECT_FALSE(text.key.isEmpty()) << row.command;
        // The tooltip is the name and the key put into one shared pattern; both place markers are
        // filled in a single pass.
        EXPECT_EQ(text.tip, LoadString(str::TipWithKey).arg(text.name, text.key)) << row.command;
    }
}

struct KeyCase {
    int key;
    int command;
};

class KeyCommandTest : public ::testing::TestWithParam<KeyCase> { };

TEST_P(KeyCommandTest, RunsItsRow)
{
    // A key without a row, such as A, gives 0, and key 0 itself must not match a row.
    EXPECT_EQ(KeyCommand(GetParam().key), GetParam().command);
}

// Space stands for continue here; the window turns it into pause on a running tile.
INSTANTIATE_TEST_SUITE_P(Keys, KeyCommandTest,
    ::testing::Values(KeyCase{Qt::Key_Space, kCmdContinue}, KeyCase{Qt::Key_1, kCmdSingleView},
        KeyCase{Qt::Key_2, kCmdLayout21}, KeyCase{Qt::Key_3, kCmdGrid}, KeyCase{Qt::Key_S, kCmdSnapshot},
        KeyCase{Qt::Key_R, kCmdSaveEvery}, KeyCase{Qt::Key_L, kCmdCameraList},
        KeyCase{Qt::Key_Z, kCmdZoomBar}, KeyCase{Qt::Key_F11, kCmdFullScreen},
        KeyCase{Qt::Key_Plus, kCmdZoomIn}, KeyCase{Qt::Key_Equal, kCmdZoomIn},
        KeyCase{Qt::Key_Minus, kCmdZoomOut}, KeyCase{Qt::Key_Left, kCmdPanLeft},
        KeyCase{Qt::Key_Up, kCmdPanUp}, KeyCase{Qt::Key_Right, kCmdPanRight},
        KeyCase{Qt::Key_Down, kCmdPanDown}, KeyCase{Qt::Key_Escape, kCmdLeave}, KeyCase{Qt::Key_A, 0},
        KeyCase{0, 0}));

TEST(ViewerCommandsTest, TheHelpListGivesEachCommandItsKeyInTableOrder)
{
    const std::vector<ViewerCommandText> texts = ViewerCommands();
    // An assertion, because the loop below indexes both lists with the same i.
    ASSERT_EQ(texts.size(), ViewerCommandTable().size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(texts[i].command, ViewerCommandTable()[i].command);
    const auto text = [&](int command) {
        for (const ViewerCommandText& t : texts) {
            if (t.command == command)
                return t;
        }
        // A command missing from the list gives empty texts, so the comparisons below fail instead
        // of reading past the end.
        return ViewerCommandText{};
    };
    EXPECT_EQ(text(kCmdPause).key, LoadString(str::KeySpace));
    EXPECT_EQ(text(kCmdContinue).key, LoadString(str::KeySpace));
    EXPECT_EQ(text(kCmdZoomIn).key, QStringLiteral("+"));
    EXPECT_EQ(text(kCmdFullScreen).key, QStringLiteral("F11"));
    EXPECT_EQ(text(kCmdFullScreen).name, LoadString(str::FullScreen));
    EXPECT_EQ(text(kCmdLeave).key, QStringLiteral("Esc"));
}

class ViewerBarsTest : public ::testing::TestWithParam<bool> { };

TEST_P(ViewerBarsTest, EachBarHoldsItsRowsInTableOrderWithTheirTooltips)
{
    const bool group = GetParam();
    ViewerWorld world;
    // No server listens for this camera; the test looks only at the bars, not at pictures.
    world.AddCamera(u"C1", "127.0.0.1:1", u"a.jpg");
    auto viewer = std::make_unique<CViewerDlg>(world.Owner(), nullptr, world.Env());
    if (group)
        viewer->ShowGroup(QStringLiteral("G"), {0});
    // The viewer is created maximized, so that state is cleared for the size below to count.
    viewer->setWindowState(Qt::WindowNoState);
    viewer->resize(240, 300);
    viewer->show();
    for (auto [which, bar] : {std::pair{CommandBar::Bottom, CViewerDlgProbe::CommandBar(*viewer)},
             {CommandBar::Zoom, CViewerDlgProbe::ZoomBar(*viewer)},
             {CommandBar::Screen, CViewerDlgProbe::ScreenBar(*viewer)}}) {
        std::vector<int> expected;
        for (const ViewerCommand& row : ViewerCommandTable()) {
            // Rows marked groupOnly are expected only when a group was opened.
            if (row.bar == which && (group || !row.groupOnly))
                expected.push_back(row.command);
        }
        const QList<QAction*> actions = bar->actions();
        ASSERT_EQ(static_cast<std::size_t>(actions.size()), expected.size());
        for (qsizetype i = 0; i < actions.size(); ++i) {
            const int command = expected[static_cast<std::size_t>(i)];
            EXPECT_EQ(actions[i]->objectName(), QString::number(command));
            EXPECT_EQ(actions[i]->toolTip(), CommandText(*FindViewerCommand(command)).tip);
            // Zoom and pan act once per tap and have no pressed state to show.
            EXPECT_EQ(actions[i]->isCheckable(), which != CommandBar::Zoom);
        }
    }
    // The grid has a button only on a group; leaving has one in neither case.
    EXPECT_EQ(ButtonOf(*viewer, kCmdGrid) != nullptr, group);
    EXPECT_EQ(ButtonOf(*viewer, kCmdLeave), nullptr);
}

INSTANTIATE_TEST_SUITE_P(OpenedAlone, ViewerBarsTest, ::testing::Values(false));
INSTANTIATE_TEST_SUITE_P(OpenedOnAGroup, ViewerBarsTest, ::testing::Values(true));

} // namespace
} // namespace tovi
