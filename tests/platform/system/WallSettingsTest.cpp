/*
 * Checks the camera turns, wall layouts and tour time that the WallSettings functions keep in an
 * ExtensionSettings object. Values are written through one object and read through another opened
 * later on the same file, which proves that they reached the disk. The keys are built from user
 * text such as addresses, paths and group names, so the samples include characters that have a
 * meaning in keys or INI files.
 */
#include "platform/system/WallSettings.h"

#include <filesystem>

#include <QString>

#include <gtest/gtest.h>

#include "platform/system/ExtensionSettings.h"
#include "tests/support/PathText.h"
#include "tests/support/store/TempDir.h"

namespace tovi {
namespace {

namespace fs = std::filesystem;
using test::PathText;
using test::TempDir;

// What a turn is stored as, read back from the file by a second run, and the upright turn
// leaving no key behind.
TEST(WallSettingsTest, TurnsSurviveTheFileAndUprightLeavesNoKey)
{
    TempDir dir;
    const fs::path file = dir.Path() / "Tovi.ini";
    ExtensionSettings settings;
    settings.Open(PathText(file));
    struct Case {
        QString address, path;
        CameraTurnSetting turn;
    };
    // The samples put slashes, colons, spaces, an equals sign, Cyrillic letters and an empty path
    // into the key. The third turn has 0 degrees but its flag set, so it isn't the default and
    // must be stored.
    const Case cases[] = {
        {QStringLiteral("10.0.0.5"), QStringLiteral("image.jpg"), {90, false}},
        {QStringLiteral("https://cam:8443/a b"), QStringLiteral("snap?x=1&y=/2"), {270, true}},
        {QStringLiteral("\u043a\u0430\u043c\u0435\u0440\u0430"), QString(), {0, true}},
        {QStringLiteral("10.0.0.6"), QStringLiteral("image.jpg"), {180, false}},
    };
    for (const Case& c : cases)
        ASSERT_TRUE(WriteCameraTurn(settings, c.address, c.path, c.turn));
    ExtensionSettings again;
    again.Open(PathText(file));
    for (const Case& c : cases)
        EXPECT_EQ(ReadCameraTurn(again, c.address, c.path), c.turn) << c.address.toStdString();
    // The address is known but the path is not: a turn belongs to the pair, and an unknown pair
    // gives the default.
    EXPECT_EQ(
        ReadCameraTurn(again, QStringLiteral("10.0.0.5"), QStringLiteral("other.jpg")), CameraTurnSetting{});
    // Writing the default turn removes the key instead of storing a zero; the other cameras' turns
    // must stay.
    ASSERT_TRUE(WriteCameraTurn(again, cases[0].address, cases[0].path, {}));
    ExtensionSettings third;
    third.Open(PathText(file));
    EXPECT_FALSE(third.Value(CameraTurnKey(cases[0].address, cases[0].path)).isValid());
    EXPECT_EQ(ReadCameraTurn(third, cases[1].address, cases[1].path), cases[1].turn);
}

TEST(WallSettingsTest, AValueOutOfTheFourTurnsIsUpright)
{
    // Not opened on a file, so the values are set and read back in memory.
    ExtensionSettings settings;
    // 360 is refused like 45; it isn't reduced to a full circle.
    for (const char* value : {"45", "-90", "abc", "360 mirror"}) {
        settings.SetValue(
            CameraTurnKey(QStringLiteral("a"), QStringLiteral("b")), QString::fromLatin1(value));
        EXPECT_EQ(ReadCameraTurn(settings, QStringLiteral("a"), QStringLiteral("b")).degrees, 0) << value;
    }
}

TEST(WallSettingsTest, LayoutPerGroupAndTheTourDwell)
{
    TempDir dir;
    const fs::path file = dir.Path() / "Tovi.ini";
    ExtensionSettings settings;
    settings.Open(PathText(file));
    EXPECT_EQ(ReadWallLayout(settings, QStringLiteral("Двор")), QString());
    EXPECT_EQ(ReadTourSeconds(settings), kTourSecondsDefault);
    ASSERT_TRUE(WriteWallLayout(settings, QStringLiteral("Двор"), QStringLiteral("1+5")));
    // A slash separates the parts of a settings key, so this group name must neither be cut at it
    // nor be found under its first half, which is checked below.
    ASSERT_TRUE(WriteWallLayout(settings, QStringLiteral("Склад/2"), QStringLiteral("1+7")));
    // A time over the limit is accepted and reads back as the maximum, unlike IntValue, which
    // falls back to its default.
    ASSERT_TRUE(WriteTourSeconds(settings, 99999));
    ExtensionSettings again;
    again.Open(PathText(file));
    EXPECT_EQ(ReadWallLayout(again, QStringLiteral("Двор")), QStringLiteral("1+5"));
    EXPECT_EQ(ReadWallLayout(again, QStringLiteral("Склад/2")), QStringLiteral("1+7"));
    EXPECT_EQ(ReadWallLayout(again, QStringLiteral("Склад")), QString());
    EXPECT_EQ(ReadTourSeconds(again), kTourSecondsMax);
}

} // namespace
} // namespace tovi
