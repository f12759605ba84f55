// tovi-demofolder: the demo program folder that scripts/run prepares for the demo cameras.
#include <QProcess>

#include <gtest/gtest.h>

#include "store/Outline.h"
#include "store/PlainTree.h"
#include "store/StoreFiles.h"
#include "tests/support/CToviDlgProbe.h"
#include "tests/support/TestPaths.h"
#include "tests/support/store/TempDir.h"
#include "treewnd/CToviDlg.h"
#include "treewnd/CameraTreeWidget.h"

namespace tovi::test {
namespace {

// Runs the tovi-demofolder tool as a child process on temporary folders and reads its results back
// with the program's own readers. RunTool turns a timeout, a failed start or a crash into -1,
// which differs from the exit codes 0 and 1 that the tests ask for by number. The tests cover an
// empty folder, a folder already holding a program file, and bad arguments. The first also opens a
// tree window on the result, to show that the files work together.
int RunTool(const QStringList& args)
{
    const std::filesystem::path tool = BinDir() / "tovi-demofolder";
    EXPECT_TRUE(std::filesystem::exists(tool)) << "build tovi-demofolder first: " << tool;
    QProcess process;
    process.start(QString::fromStdString(tool.string()), args);
    if (!process.waitForFinished(10000))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

TEST(DemoFolder, NamesTheThreeDemoCamerasAsAGroupAndAsTheLayout)
{
    TempDir dir;
    ASSERT_EQ(RunTool({QString::fromStdString(dir.Path().string()), QStringLiteral("4242")}), 0);

    CameraTable table;
    ReadCameraFile(dir / CameraFileName, table);
    ASSERT_EQ(table.Count(), 4);
    // Cameras first, so that record 0 (where the layout tiles start) is a camera.
    EXPECT_TRUE(table.At(3).IsGroup());
    for (int i = 0; i < 3; ++i) {
        const CameraRecord& camera = table.At(i);
        EXPECT_TRUE(camera.IsCamera());
        // Names and pictures count from 1 while records count from 0: record 0 is camera 1 with
        // cam1.jpg. The three share one address, whose port is the tool's second argument.
        EXPECT_EQ(camera.Name(), u"Камера " + QString::number(i + 1).toStdU16String());
        EXPECT_EQ(camera.Address(), u"127.0.0.1:4242");
        EXPECT_EQ(camera.JpegPath(), u"cam" + QString::number(i + 1).toStdU16String() + u".jpg");
    }
    PlainTree tree;
    ReadOutline(dir / OutlineFileName, tree);
    // The size is asserted first because back() below needs a tree that is not empty.
    ASSERT_EQ(tree.Size(), 4u);
    EXPECT_EQ(tree.Text(tree.FirstRoot()), table.At(3).Name());
    // The last item in pre-order has depth 1, so it hangs below the group and is not a root of its
    // own.
    EXPECT_EQ(ItemDepth(tree, tree.PreOrder().back()), 1);

    // The program started there shows the group and opens the 2+1 layout on the three cameras.
    TreeWindowEnvironment env;
    env.folder = QString::fromStdString(dir.Folder());
    env.handleSignals = false;
    CToviDlg window(env);
    ASSERT_TRUE(window.OnInitDialog()) << "no login password";
    EXPECT_TRUE(CameraTreeWidget::IsBold(CToviDlgProbe::Tree(window).topLevelItem(0)));
    EXPECT_EQ(CToviDlgProbe::Tree(window).topLevelItem(0)->childCount(), 3);
    // Records 0, 1 and 2 fill the top left, top right and bottom tiles in that order, which is why
    // the group must not come first.
    EXPECT_EQ(CToviDlgProbe::Settings(window).TopLeftCamera(), table.At(0).Name());
    EXPECT_EQ(CToviDlgProbe::Settings(window).TopRightCamera(), table.At(1).Name());
    EXPECT_EQ(CToviDlgProbe::Settings(window).BottomCamera(), table.At(2).Name());
}

TEST(DemoFolder, LeavesAFolderWithProgramFilesAloneUnlessToldToReplace)
{
    TempDir dir;
    const std::vector<std::uint8_t> mine{1, 2, 3};
    // Three bytes are no valid camera file; its presence alone must make the tool refuse.
    WriteBytes(dir / CameraFileName, mine);
    const QString folder = QString::fromStdString(dir.Path().string());
    EXPECT_EQ(RunTool({folder, QStringLiteral("4242")}), 1);
    EXPECT_EQ(ReadBytes(dir / CameraFileName), mine);
    // A refusal must come before the first write, so the outline must not appear either.
    EXPECT_FALSE(std::filesystem::exists(dir / OutlineFileName));
    EXPECT_EQ(RunTool({QStringLiteral("--replace"), folder, QStringLiteral("4242")}), 0);
    // Exactly four records: the three old bytes are replaced, not extended.
    EXPECT_EQ(ReadBytes(dir / CameraFileName).size(), 4 * CameraRecord::Size);
}

TEST(DemoFolder, RefusesBadArguments)
{
    TempDir dir;
    const QString folder = QString::fromStdString(dir.Path().string());
    // Ports 0 and 65536 lie just outside the valid range 1 to 65535, and "80x" begins with a valid
    // number. The last two lists lack the port and name a folder that does not exist.
    for (const QStringList& args : {QStringList{folder, QStringLiteral("0")},
             QStringList{folder, QStringLiteral("65536")}, QStringList{folder, QStringLiteral("80x")},
             QStringList{folder}, QStringList{folder + QStringLiteral("/missing"), QStringLiteral("4242")}})
        EXPECT_NE(RunTool(args), 0) << args.join(QLatin1Char(' ')).toStdString();
    // An empty folder also shows that the tool did not create the "missing" folder inside it.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

} // namespace
} // namespace tovi::test
