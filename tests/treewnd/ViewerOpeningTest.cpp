// Which camera the viewer opens on: the double tap and the view command.
#include <set>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include "tests/support/CToviDlgProbe.h"
#include "tests/support/CViewerDlgProbe.h"
#include "tests/support/JpegSamples.h"
#include "tests/support/TestCameraServer.h"
#include "tests/support/UiEvents.h"
#include "tests/support/WaitFor.h"
#include "tests/treewnd/TreeWindowFixture.h"
#include "viewer/CViewerDlg.h"

namespace tovi::test {
namespace {

// Records: 0 group "Двор", 1 camera "Двор", 2 camera "Вход", 3 camera "Двор", 4 group "Офис".
// Layout names from the settings: "вход", "<нет>", "ДВОР".
class ViewerOpeningTest : public TreeWindowTest {
protected:
    // The viewer's workers fetch from here; what they get does not matter to these tests.
    TestCameraServer camera;
    // A group's address bytes make no URL: the worker's box is answered here.
    ScopedMessages boxes;
    // Declared before modal, so it is destroyed after it: the handler's lambda dereferences this
    // pointer and must be gone first.
    std::unique_ptr<CToviDlg> window;
    // The tree window's indexes as they stand while the dialog is open. The handler copies them
    // then, so later selections in the same test cannot change what was recorded.
    struct Opening {
        std::int32_t current;
        std::array<std::int32_t, 3> layout;
    };
    std::vector<Opening> openings;
    std::unique_ptr<ScopedModalHandler> modal;

    // Writes the camera table, outline and settings before Start(), because the window has to find
    // them when it comes up. The modal handler goes in last, since it reads from the window.
    void SetUp() override
    {
        camera.SetHandler([](const RecordedRequest&) { return ScriptedAnswer::Status(404, "none"); });
        const std::u16string address = QString::fromStdString(camera.Address()).toStdU16String();
        // The position in this list is the record index that the tests expect. "Двор" is
        // deliberately the name of a group and of two cameras: a search for a camera must skip
        // record 0 and then finds 1 from the front or 3 from the back.
        WriteCameras({CameraRecord::Group(u"Двор"), Cam(u"Двор", address), Cam(u"Вход", address),
            Cam(u"Двор", address), CameraRecord::Group(u"Офис")});
        // A tab makes a line the child of the one above it without a tab. The name "Двор"
        // therefore has two tree items, one at the root and one under "Офис", reached as "Двор"
        // and "Офис/Двор".
        WriteOutlineText(u"Двор\r\nОфис\r\n\tВход\r\n\tДвор\r\n");
        SettingsRecord settings;
        // The case differs from the records on purpose. "вход" has to find record 2, "ДВОР" the
        // last match, record 3, and "<нет>" nothing, which gives the layout {2, 0, 3}.
        settings.SetTopLeftCamera(u"вход");
        settings.SetTopRightCamera(u"<нет>");
        settings.SetBottomCamera(u"ДВОР");
        WriteSettings(settings);
        window = Start();
        ASSERT_TRUE(window);
        // An ASSERT inside the lambda leaves just the lambda. A dialog of another type thus adds
        // no opening, and the test's check on the size of openings fails as well.
        modal = std::make_unique<ScopedModalHandler>([this](QDialog& dialog) {
            ASSERT_NE(qobject_cast<CViewerDlg*>(&dialog), nullptr);
            openings.push_back(
                {CToviDlgProbe::CurrentCamera(*window), CToviDlgProbe::LayoutCameras(*window)});
        });
    }
};

// The same name is tapped at the root and inside the group. Both have to open record 1: record 0
// also carries the name but is a group, and record 3 comes later.
TEST_F(ViewerOpeningTest, DoubleTapOpensOnTheFirstCameraOfTheItemsName)
{
    for (const char* path : {"Двор", "Офис/Двор"}) {
        // Without this the second path would find two openings and fail the size check.
        openings.clear();
        Select(*window, Item(*window, QString::fromUtf8(path)));
        window->OnDblClk();
        ASSERT_EQ(openings.size(), 1u) << path << ": only the text counts, not the item's icon";
        EXPECT_EQ(openings[0].current, 1) << path;
        EXPECT_EQ(openings[0].layout, (std::array<std::int32_t, 3>{2, 0, 3}))
            << "the double tap also looks the layout up from the settings";
    }
}

TEST_F(ViewerOpeningTest, ShowGroupOpensTheGridOfTheSelectedGroupOrOfTheSelectedCamerasGroup)
{
    std::vector<std::vector<std::int32_t>> grids;
    // Stands in for the fixture's handler during this test. As a local it is destroyed before the
    // fixture's member, so the two handlers come off in the reverse order of their installation.
    const ScopedModalHandler gridModal([&](QDialog& dialog) {
        auto* viewer = qobject_cast<CViewerDlg*>(&dialog);
        ASSERT_NE(viewer, nullptr);
        // One entry for each dialog opened, so an expected {{2, 1}} means one grid with two
        // cameras, while {} means that no viewer opened. The 2 comes from "Вход", the first child
        // of "Офис", and the 1 from the first camera named "Двор".
        grids.push_back(CViewerDlgProbe::GroupCameras(*viewer));
    });
    // Tree order, each item's first camera of its name; a camera at the root has no group.
    const std::vector<std::pair<const char*, std::vector<std::vector<std::int32_t>>>> cases{
        {"Офис", {{2, 1}}}, {"Офис/Вход", {{2, 1}}}, {"Офис/Двор", {{2, 1}}}, {"Двор", {}}};
    for (const auto& [path, expected] : cases) {
        grids.clear();
        Select(*window, Item(*window, QString::fromUtf8(path)));
        window->RunCommand(kCmdShowGroup);
        EXPECT_EQ(grids, expected) << path;
    }
    grids.clear();
    Select(*window, nullptr);
    window->RunCommand(kCmdShowGroup);
    EXPECT_TRUE(grids.empty());
}

// "Офис" matches just the group record 4, so there is no camera to open. The last check makes sure
// that the failed attempts also leave the current index at its start value 0.
TEST_F(ViewerOpeningTest, DoubleTapOnAGroupOrNothingDoesNotOpen)
{
    Select(*window, Item(*window, QStringLiteral("Офис")));
    window->OnDblClk();
    Select(*window, nullptr);
    window->OnDblClk();
    EXPECT_TRUE(openings.empty());
    EXPECT_EQ(CToviDlgProbe::CurrentCamera(*window), 0);
}

// Return and the keypad's Enter open a camera and fold or unfold a group. With Control held, or
// with Space, nothing may happen.
TEST_F(ViewerOpeningTest, EnterOnTheCurrentItemActsAsTheDoubleTap)
{
    struct KeyCase {
        const char* path;
        int key;
        Qt::KeyboardModifiers modifiers;
        std::vector<std::int32_t> opened; // current camera of each opening
        bool bToggles;                    // the item's branch opens or closes
    };
    const std::vector<KeyCase> cases{
        {"Офис/Вход", Qt::Key_Return, Qt::NoModifier, {2}, false},
        {"Офис/Двор", Qt::Key_Enter, Qt::KeypadModifier, {1}, false}, // first record of the name
        {"Двор", Qt::Key_Return, Qt::NoModifier, {1}, false},
        {"Офис", Qt::Key_Return, Qt::NoModifier, {}, true},
        {"Офис/Вход", Qt::Key_Return, Qt::ControlModifier, {}, false},
        {"Офис/Вход", Qt::Key_Space, Qt::NoModifier, {}, false},
    };
    for (const KeyCase& c : cases) {
        openings.clear();
        QTreeWidgetItem* item = Item(*window, QString::fromUtf8(c.path));
        ASSERT_NE(item, nullptr) << c.path;
        Select(*window, item);
        CToviDlgProbe::Tree(*window).setFocus();
        // The state before the key is kept and compared for a change, so a case holds whether the
        // branch starts open or closed.
        const bool expanded = item->isExpanded();
        PressKey(CToviDlgProbe::Tree(*window), c.key, c.modifiers);
        std::vector<std::int32_t> opened;
        for (const Opening& opening : openings)
            opened.push_back(opening.current);
        // Comparing the whole list checks the number of openings and their cameras at once: {2} is
        // a single opening on record 2, and {} is none.
        EXPECT_EQ(opened, c.opened) << c.path << " key " << c.key;
        EXPECT_EQ(item->isExpanded() != expanded, c.bToggles) << c.path;
    }
}

TEST_F(ViewerOpeningTest, ARealDoubleClickOnTheItemOpensTheViewer)
{
    QTreeWidgetItem* item = Item(*window, QStringLiteral("Двор"));
    // visualItemRect() gives viewport coordinates, so the events below go to the viewport and not
    // to the tree widget itself.
    const QPoint centre = CToviDlgProbe::Tree(*window).visualItemRect(item).center();
    QWidget* viewport = CToviDlgProbe::Tree(*window).viewport();
    const QPointF global = viewport->mapToGlobal(QPointF(centre));
    // Qt reports a double click as press, release, double-click event, release: the second press
    // arrives as MouseButtonDblClick. The four events together must open the viewer once.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
             QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        const bool release = type == QEvent::MouseButtonRelease;
        // The buttons argument holds the state after the event, hence NoButton for a release,
        // while the button that caused it stays LeftButton.
        QMouseEvent event(type, QPointF(centre), global, Qt::LeftButton,
            release ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }
    ASSERT_EQ(openings.size(), 1u);
    EXPECT_EQ(openings[0].current, 1);
}

// The view command searches differently from the double tap: for "Двор" it ends on the last
// camera, record 3, where the tap takes record 1. The command's number is the object name of its
// button.
TEST_F(ViewerOpeningTest, ViewCommandTakesTheLastCameraAndTheLayoutIgnoringCase)
{
    Select(*window, Item(*window, QStringLiteral("Двор")));
    window->findChild<QToolButton*>(QString::number(kCmdView))->click();
    ASSERT_EQ(openings.size(), 1u);
    EXPECT_EQ(openings[0].current, 3);
    // "<нет>" names no camera: that tile keeps index 0 from the start.
    EXPECT_EQ(openings[0].layout, (std::array<std::int32_t, 3>{2, 0, 3}));
}

// A selection that gives no camera leaves the current index alone. It is 0 after start-up, moves
// to 2 with "Офис/Вход", and is still 2 when the selection is cleared.
TEST_F(ViewerOpeningTest, ViewCommandWithAGroupSelectedKeepsTheCurrentCamera)
{
    Select(*window, Item(*window, QStringLiteral("Офис")));
    window->OnView();
    ASSERT_EQ(openings.size(), 1u);
    EXPECT_EQ(openings[0].current, 0) << "right after start-up: record 0, whatever it is";

    Select(*window, Item(*window, QStringLiteral("Офис/Вход")));
    window->OnView();
    Select(*window, nullptr);
    window->OnView();
    ASSERT_EQ(openings.size(), 3u);
    EXPECT_EQ(openings[1].current, 2);
    EXPECT_EQ(openings[2].current, 2) << "nothing selected: the current camera stays";
}

// Makes the current index stale. Viewing "Двор" sets it to 3, and deleting that name takes three
// of the five records, so index 3 points past a table of two.
TEST_F(ViewerOpeningTest, AnIndexThatDesignatesNoRecordOpensNothing)
{
    Select(*window, Item(*window, QStringLiteral("Двор")));
    window->OnView(); // current 3
    ASSERT_EQ(openings.size(), 1u);
    boxes.shown.clear();
    // Boxes that come up from here on are answered with IDYES, so the deletion goes through.
    ScopedMessages yes(IDYES);
    window->OnDelete(); // removes records 0, 1 and 3: two records are left
    ASSERT_EQ(CToviDlgProbe::Cameras(*window).Count(), 2);
    // A group is selected because it leaves the current index unchanged. A camera would replace
    // the stale 3 with a valid index, and the viewer would open.
    Select(*window, Item(*window, QStringLiteral("Офис")));
    window->OnView();
    EXPECT_EQ(openings.size(), 1u) << "index 3 lies beyond the table";
    EXPECT_EQ(CToviDlgProbe::CurrentCamera(*window), 3) << "indexes are not reset by deleting";
}

// Asks for the end of the run from inside the open viewer. The dialog must close at once, finish
// exactly once even if the request is repeated during the 300 ms stop wait, and the tree window
// must then write its data and disappear.
TEST_F(ViewerOpeningTest, EndRequestWhileTheViewerRunsClosesItOnceThenEndsTheRun)
{
    // The fixture's window was started with the default environment, so it is dropped and a new
    // one is started with the longer wait.
    window.reset();
    TreeWindowEnvironment env = Env();
    env.viewer.stopWaitMs = 300; // long enough for the end request to look again meanwhile
    window = Start(env);
    ASSERT_TRUE(window);
    int finished = 0;
    bool closedInside = false;
    modal.reset(); // the fixture's handler goes first, so that the new one is not undone with it
    modal = std::make_unique<ScopedModalHandler>([&](QDialog& dialog) {
        // Counts finished() signals, so a second close of the same dialog would show up as 2.
        QObject::connect(&dialog, &QDialog::finished, [&] { ++finished; });
        window->RequestEnd();
        closedInside = !dialog.isVisible();
    });
    Select(*window, Item(*window, QStringLiteral("Двор")));
    window->OnView();
    EXPECT_TRUE(closedInside);
    EXPECT_TRUE(WaitFor([&] { return CToviDlgProbe::HasWritten(*window); }));
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(window->isVisible());
}

// Follows a double tap through to the network. The two cameras share a server and differ in their
// page, so the requested path tells which one was opened.
TEST_F(TreeWindowTest, DoubleTappedCameraIsTheOneTheViewerFetches)
{
    TestCameraServer server;
    std::vector<std::uint8_t> jpeg = EncodeTestJpeg(64, 48);
    server.SetHandler(
        [&](const RecordedRequest&) { return ScriptedAnswer::Ok(std::string(jpeg.begin(), jpeg.end())); });
    const std::u16string address = QString::fromStdString(server.Address()).toStdU16String();
    WriteCameras({CameraRecord::Camera(u"Вход", address, u"entrance.jpg", u"", u""),
        CameraRecord::Camera(u"Двор", address, u"yard.jpg", u"", u"")});
    WriteOutlineText(u"Вход\r\nДвор\r\n");
    auto window = Start();
    ASSERT_TRUE(window);
    bool fetched = false;
    // Waits inside the handler, while the dialog is still open, because it is the open viewer that
    // sends the request.
    ScopedModalHandler modal([&](QDialog&) { fetched = server.WaitForRequests(1, std::chrono::seconds(5)); });
    Select(*window, Item(*window, QStringLiteral("Двор")));
    window->OnDblClk();
    ASSERT_TRUE(fetched);
    EXPECT_EQ(server.Requests().front().target, "/yard.jpg");
}

// The viewer opens on "Первая", which is no part of the 2+1 layout. Requests for the other three
// pages can therefore come only from the tiles that the settings name.
TEST_F(TreeWindowTest, TwoPlusOneOpenedByADoubleTapShowsTheCamerasOfTheSettings)
{
    TestCameraServer server;
    std::vector<std::uint8_t> jpeg = EncodeTestJpeg(64, 48);
    server.SetHandler(
        [&](const RecordedRequest&) { return ScriptedAnswer::Ok(std::string(jpeg.begin(), jpeg.end())); });
    const std::u16string address = QString::fromStdString(server.Address()).toStdU16String();
    WriteCameras({CameraRecord::Camera(u"Первая", address, u"first.jpg", u"", u""),
        CameraRecord::Camera(u"Вход", address, u"entrance.jpg", u"", u""),
        CameraRecord::Camera(u"Двор", address, u"yard.jpg", u"", u""),
        CameraRecord::Camera(u"Склад", address, u"store.jpg", u"", u"")});
    WriteOutlineText(u"Первая\r\nВход\r\nДвор\r\nСклад\r\n");
    SettingsRecord settings;
    settings.SetTopLeftCamera(u"Вход");
    settings.SetTopRightCamera(u"Двор");
    settings.SetBottomCamera(u"Склад");
    WriteSettings(settings);
    auto window = Start();
    ASSERT_TRUE(window);
    std::set<std::string> targets;
    ScopedModalHandler modal([&](QDialog& dialog) {
        auto* viewer = qobject_cast<CViewerDlg*>(&dialog);
        ASSERT_NE(viewer, nullptr);
        auto* layout
            = CViewerDlgProbe::CommandBar(*viewer)->findChild<QToolButton*>(QString::number(kCmdLayout21));
        ASSERT_NE(layout, nullptr);
        Tap(*layout);
        // Requests() returns the whole history, so the set is rebuilt on each pass. The result of
        // the wait is not used: after a timeout the checks below name the tile whose page is
        // missing.
        WaitFor([&] {
            targets.clear();
            for (const RecordedRequest& request : server.Requests())
                targets.insert(request.target);
            return targets.count("/entrance.jpg") && targets.count("/yard.jpg")
                && targets.count("/store.jpg");
        });
    });
    Select(*window, Item(*window, QStringLiteral("Первая")));
    window->OnDblClk();
    EXPECT_TRUE(targets.count("/entrance.jpg")) << "top left";
    EXPECT_TRUE(targets.count("/yard.jpg")) << "top right";
    EXPECT_TRUE(targets.count("/store.jpg")) << "bottom";
    EXPECT_EQ(CToviDlgProbe::LayoutCameras(*window), (std::array<std::int32_t, 3>{1, 2, 3}));
}

// No camera table is written here, so both ways of opening the viewer run with no record to show.
TEST_F(TreeWindowTest, EmptyTableNeverOpensTheViewer)
{
    auto window = Start();
    ASSERT_TRUE(window);
    int runs = 0;
    ScopedModalHandler modal([&](QDialog&) { ++runs; });
    window->OnView();
    window->OnDblClk();
    EXPECT_EQ(runs, 0);
}

} // namespace
} // namespace tovi::test
