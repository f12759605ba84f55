// The tree window and its store files when the folder does not cooperate: writes at the end of
// the run that fail, and what killed writes left behind.
#include <cctype>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include <QAction>

#include "tests/support/CToviDlgProbe.h"
#include "tests/support/store/FileSizeLimit.h"
#include "tests/treewnd/TreeWindowFixture.h"

namespace tovi::test {
namespace {

namespace fs = std::filesystem;

struct ExitCase {
    const char* what;
    std::function<void(const TempDir&)> spoil; // before the end of the run
    rlim_t sizeLimit;                          // 0: none
    std::vector<const char16_t*> reasons;      // per line of the box: camera file, outline
};

class ExitWriteTest : public TreeWindowTest, public ::testing::WithParamInterface<ExitCase> { };

TEST_P(ExitWriteTest, AFailedWriteIsToldBeforeTheEndAndTheOldFileStaysWhole)
{
    const ExitCase& c = GetParam();
    WriteCameras({CameraRecord::Group(u"G"), Cam(u"C1"), Cam(u"C2")});
    WriteOutlineText(u"G\r\n\tC1\r\nC2\r\n");
    const auto oldCameras = Bytes(CameraFileName);
    const auto oldOutline = Bytes(OutlineFileName);
    auto window = Start();
    ASSERT_TRUE(window);
    delete Item(*window, QStringLiteral("C2")); // a change only the end of the run can save
    if (c.spoil)
        c.spoil(dir);

    ScopedMessages messages;
    {
        std::optional<FileSizeLimit> limit;
        if (c.sizeLimit > 0) {
            limit.emplace(c.sizeLimit);
            ASSERT_TRUE(limit->Ok());
        }
        window->findChild<QAction*>(QString::number(kCmdExit))->trigger(); // "Выход"
    }
    ASSERT_TRUE(CToviDlgProbe::HasWritten(*window));

    QStringList lines;
    const QString folder = QString::fromStdString(dir.Folder());
    const QString names[] = {folder + QStringLiteral("Tovi.cdb"), folder + QStringLiteral("Tovi.tdb")};
    for (std::size_t i = 0; i < c.reasons.size(); ++i) {
        if (c.reasons[i])
            lines.append(QStringLiteral("Не удалось записать файл %1: %2")
                             .arg(names[i], QString::fromUtf16(c.reasons[i])));
    }
    if (lines.isEmpty()) {
        EXPECT_TRUE(messages.shown.empty()) << c.what;
    } else {
        ASSERT_EQ(messages.shown.size(), 1u) << c.what;
        EXPECT_EQ(messages.shown[0].type, MB_ICONHAND);
        EXPECT_EQ(messages.shown[0].text, lines.join(QLatin1Char('\n'))) << c.what;
        EXPECT_EQ(messages.shown[0].owner, window.get());
    }
    // The camera table is unchanged, so its file is the same bytes whether or not it was written;
    // a write cut short in place would have left it shorter.
    const bool outlineFailed = c.reasons.size() > 1 && c.reasons[1];
    EXPECT_EQ(fs::is_directory(dir / CameraFileName), c.spoil != nullptr) << c.what;
    if (!c.spoil) {
        EXPECT_EQ(Bytes(CameraFileName), oldCameras) << c.what;
    }
    EXPECT_EQ(Bytes(OutlineFileName), outlineFailed ? oldOutline : Utf16Bytes(u"G\r\n\tC1\r\n")) << c.what;
    // No temporary file stays behind.
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
}

INSTANTIATE_TEST_SUITE_P(Faults, ExitWriteTest,
    ::testing::Values(ExitCase{"nothing wrong", nullptr, 0, {}},
        ExitCase{"a folder where the camera file was",
            [](const TempDir& d) {
                fs::remove(d / CameraFileName);
                fs::create_directory(d / CameraFileName);
            },
            0, {u"на месте файла находится папка", nullptr}},
        // Both new files are larger than the limit: every write fails part-way, as on a full disk.
        ExitCase{"file size limit", nullptr, 10,
            {u"превышен допустимый размер файла", u"превышен допустимый размер файла"}}),
    [](const auto& param) {
        std::string name;
        for (const char ch : std::string(param.param.what))
            name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

TEST_F(TreeWindowTest, StartUpRemovesWhatKilledWritesOfTheStoreLeftAndNothingElse)
{
    const char* leftovers[]
        = {".Tovi.cdb.tmp", ".Tovi.cdb.tmp-0badf00d", ".Tovi.tdb.tmp", ".Tovi.pdb.tmp-12345678"};
    const char* others[]
        = {".Tovi.PAT.tmp", ".Tovi.cdb.tmp-0BADF00D", "Tovi.cdb.tmp", ".Tovi.jpg.tmp", "notes.tmp"};
    for (const char* name : leftovers)
        WriteBytes(dir / name, {1, 2, 3});
    for (const char* name : others)
        WriteBytes(dir / name, {4, 5, 6});

    auto window = Start();
    ASSERT_TRUE(window);
    for (const char* name : leftovers)
        EXPECT_FALSE(Exists(name)) << name;
    for (const char* name : others)
        EXPECT_EQ(Bytes(name), (std::vector<std::uint8_t>{4, 5, 6})) << name;
}

} // namespace
} // namespace tovi::test
