// What the viewer tells about saved frames: the file a snapshot made, how many frames
// save-every has kept and where, and a snapshot with nothing to save.

#include <filesystem>

#include <QRegularExpression>

#include "capture/CToviThread.h"
#include "platform/ui/StringTable.h"
#include "tests/support/CViewerDlgProbe.h"
#include "tests/viewer/ViewerFixture.h"
#include "viewer/ViewerNotice.h"

namespace tovi {
namespace {

using namespace std::chrono_literals;
using test::ScriptedAnswer;
using test::TestCameraServer;
using test::ViewerWorld;
using test::WaitFor;

// The viewer is a local of each test and is destroyed before these members, so the server and the
// folder outlast its worker.
class SaveNoticeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_server.Serve("/1.jpg", ScriptedAnswer::Ok(test::FlatJpeg(QColor(255, 0, 0))));
        m_world.AddCamera(u"C1", m_server.Address(), u"1.jpg");
        // Index of the camera just added, so it's set after AddCamera.
        m_world.current = 0;
    }

    // Returns once a worker exists and the server has had two requests, so the tests begin with
    // loading under way. A timeout is only reported, because gtest's fatal assertions can't be
    // used in a function that returns a value.
    std::unique_ptr<CViewerDlg> Open()
    {
        ViewerEnvironment env = m_world.Env(30);
        env.capture.view = ViewSettings{};
        // Keeps the pauses after failed loads short, which matters when the server answers 404.
        env.capture.backOffUnit = 20ms;
        auto viewer = test::OpenViewer(m_world, env);
        EXPECT_TRUE(
            WaitFor([&] { return CViewerDlgProbe::SingleWorker(*viewer) && m_server.RequestCount() >= 2; }));
        return viewer;
    }

    // A hidden notice counts as empty text, so words left in the label from earlier aren't
    // mistaken for a notice on screen.
    static QString NoticeText(const CViewerDlg& viewer)
    {
        return CViewerDlgProbe::Notice(viewer)->isVisible() ? CViewerDlgProbe::Notice(viewer)->text()
                                                            : QString();
    }

    // Counts every regular file in the program folder, whatever its name, so zero means that
    // nothing at all was written there.
    std::size_t SavedCount() const
    {
        std::size_t n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(m_world.program.Path()))
            n += entry.is_regular_file() ? 1 : 0;
        return n;
    }

    TestCameraServer m_server;
    ViewerWorld m_world;
    test::MessageRecorder m_messages;
};

TEST_F(SaveNoticeTest, ASnapshotNamesItsFile)
{
    auto viewer = Open();
    viewer->RunCommand(kCmdSnapshot);
    ASSERT_TRUE(WaitFor([&] { return NoticeText(*viewer).startsWith(QStringLiteral("Кадр сохранён: ")); }));
    // A notice that goes after a few seconds spans the drawing area.
    EXPECT_EQ(CViewerDlgProbe::Notice(*viewer)->width(), CViewerDlgProbe::DrawingArea(*viewer).width());
    // What follows the prefix is the full path, which is then checked on disk.
    const QString file = NoticeText(*viewer).mid(QStringLiteral("Кадр сохранён: ").size());
    EXPECT_TRUE(file.startsWith(QString::fromStdString(m_world.program.Folder()) + QStringLiteral("C1_")));
    EXPECT_TRUE(std::filesystem::exists(file.toStdString()));
    EXPECT_GT(std::filesystem::file_size(file.toStdString()), 0u);
}

TEST_F(SaveNoticeTest, SaveEveryShowsHowManyAndWhereUntilItIsTurnedOff)
{
    auto viewer = Open();
    viewer->RunCommand(kCmdSaveEvery);
    const QString folder = QString::fromStdString(m_world.program.Folder());
    // The folder is escaped because a path may hold characters with a meaning in a pattern, such
    // as a dot. The anchors make the notice match as a whole, and the group captures the count.
    const QRegularExpression counted(QStringLiteral("^Сохранено кадров: (\\d+) в ")
        + QRegularExpression::escape(folder) + QLatin1Char('$'));
    ASSERT_TRUE(WaitFor([&] {
        const auto match = counted.match(NoticeText(*viewer));
        return match.hasMatch() && match.captured(1).toInt() >= 3;
    })) << NoticeText(*viewer).toStdString();
    // On a wall-sized viewer: a badge in the top right corner, as wide as its text, so the
    // pictures stay in sight.
    viewer->resize(1600, 900);
    // The new size reaches the layout through events, so the test waits for the area first and
    // then for the badge to move to its right edge.
    ASSERT_TRUE(WaitFor([&] { return CViewerDlgProbe::DrawingArea(*viewer).width() > 1000; }));
    ASSERT_TRUE(WaitFor([&] {
        const QRect badge = CViewerDlgProbe::Notice(*viewer)->geometry();
        return badge.right() == CViewerDlgProbe::DrawingArea(*viewer).right() && badge.width() > 0;
    }));
    const QRect badge = CViewerDlgProbe::Notice(*viewer)->geometry();
    EXPECT_LT(badge.width(), CViewerDlgProbe::DrawingArea(*viewer).width() / 2);
    EXPECT_LE(badge.width(), CViewerDlgProbe::Notice(*viewer)->sizeHint().width());
    viewer->RunCommand(kCmdSaveEvery);
    // Checked without waiting: the command itself must hide the notice.
    EXPECT_FALSE(CViewerDlgProbe::Notice(*viewer)->isVisible());
    EXPECT_GE(SavedCount(), 3u);
}

TEST_F(SaveNoticeTest, SnapshotsOfAnErrorPageSaveNothingAndSaySo)
{
    // Replaces the picture from SetUp before the viewer opens, so no good frame is ever loaded.
    m_server.Serve("/1.jpg", ScriptedAnswer::Status(404, "<html>gone</html>"));
    auto viewer = Open();
    viewer->RunCommand(kCmdSnapshot);
    ASSERT_TRUE(WaitFor([&] { return NoticeText(*viewer) == LoadString(str::NoFrameYet); }));
    viewer->RunCommand(kCmdPause);
    // Pausing doesn't end the worker at once. The second snapshot must find it ended, because the
    // answer then is a message box and no longer a notice.
    ASSERT_TRUE(WaitFor([&] { return CViewerDlgProbe::SingleWorker(*viewer)->IsEnded(); }));
    viewer->RunCommand(kCmdSnapshot);
    // Exactly one box also shows that the first snapshot, taken while the worker ran, opened none.
    ASSERT_EQ(m_messages.Shown().size(), 1u);
    EXPECT_EQ(m_messages.Shown().front().text, QStringLiteral("Кадр не сохранён: нет загруженного кадра."));
    EXPECT_EQ(SavedCount(), 0u);
}

} // namespace
} // namespace tovi
