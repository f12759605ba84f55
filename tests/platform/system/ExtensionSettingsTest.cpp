/*
 * Checks how ExtensionSettings reads and writes Tovi.ini, using a real file in a fresh temporary
 * folder for each case. The usual path is to prepare the file, open it, read or change a value,
 * then look at the bytes on disk or open the file again with a second object. That second object
 * matters, because the first could answer from memory. The last test adds ViewSettings, whose
 * reconnect override belongs to the run and not to a settings object, so it has to be cleared
 * again.
 */
#include "platform/system/ExtensionSettings.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

#include <QString>

#include <gtest/gtest.h>

#include "platform/system/ViewSettings.h"
#include "tests/support/PathText.h"
#include "tests/support/store/TempDir.h"

namespace tovi {
namespace {

namespace fs = std::filesystem;
using test::PathText;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// The bytes of the text without its terminating zero. The braces pick the vector's iterator-range
// constructor, as two pointers can't be byte elements.
std::vector<std::uint8_t> Bytes(const char* text)
{
    return {text, text + std::strlen(text)};
}

TEST(ExtensionSettingsTest, AMissingFileGivesTheDefaultsAndAChangeMakesItOwnerOnly)
{
    TempDir dir;
    const fs::path file = dir.Path() / "Tovi.ini";
    ExtensionSettings settings;
    settings.Open(PathText(file));
    EXPECT_EQ(settings.IntValue(QStringLiteral("View/FrameCap"), 0, 0, 100), 0);
    EXPECT_TRUE(settings.BoolValue(QStringLiteral("View/Reconnect"), true));
    EXPECT_FALSE(fs::exists(file)) << "reading alone writes nothing";

    ASSERT_TRUE(settings.SetValue(QStringLiteral("View/FrameCap"), 5));
    // The word struct is needed here, because stat also names the function called below.
    struct stat st { };
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    // The mask drops the file type and keeps the permission, set-id and sticky bits, so the mode
    // must be exactly 0600.
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    ExtensionSettings again;
    again.Open(PathText(file));
    EXPECT_EQ(again.IntValue(QStringLiteral("View/FrameCap"), 0, 0, 100), 5);
}

TEST(ExtensionSettingsTest, KeysItDoesNotKnowSurviveAWrite)
{
    TempDir dir;
    const fs::path file = dir.Path() / "Tovi.ini";
    WriteBytes(file, Bytes("[Future]\nThing=kept\n\n[View]\nFrameCap=3\n"));
    ExtensionSettings settings;
    settings.Open(PathText(file));
    ASSERT_TRUE(settings.SetValue(QStringLiteral("View/FrameCap"), 7));
    // Removing a key that isn't there counts as success.
    ASSERT_TRUE(settings.Remove(QStringLiteral("Nothing/There")));

    ExtensionSettings again;
    again.Open(PathText(file));
    EXPECT_EQ(again.Value(QStringLiteral("Future/Thing")).toString(), QStringLiteral("kept"));
    EXPECT_EQ(again.IntValue(QStringLiteral("View/FrameCap"), 0, 0, 100), 7);
}

TEST(ExtensionSettingsTest, ValuesOutOfRangeOrMalformedGiveTheDefault)
{
    TempDir dir;
    const fs::path file = dir.Path() / "Tovi.ini";
    // Each value fails differently: 900 is a number above the limit of 100, while the other two
    // can't be read as the type asked for.
    WriteBytes(file, Bytes("[View]\nFrameCap=900\nReconnect=perhaps\nAge=abc\n"));
    ExtensionSettings settings;
    settings.Open(PathText(file));
    // An excessive value isn't clamped: 900 gives the default 0, not 100.
    EXPECT_EQ(settings.IntValue(QStringLiteral("View/FrameCap"), 0, 0, 100), 0);
    // The default is 4 here so that it can't be confused with the 0 a failed number conversion
    // often yields.
    EXPECT_EQ(settings.IntValue(QStringLiteral("View/Age"), 4, 0, 100), 4);
    EXPECT_FALSE(settings.BoolValue(QStringLiteral("View/Reconnect"), false));
}

TEST(ExtensionSettingsTest, AnUnreadableFileGivesTheDefaultsAndIsNeverWrittenOver)
{
    TempDir dir;
    const fs::path file = dir.Path() / "Tovi.ini";
    // A directory can't be read as a file even by root, whom permission bits wouldn't stop.
    fs::create_directory(file); // in the file's place
    ExtensionSettings settings;
    settings.Open(PathText(file));
    // An empty name shows that no file backs the settings. Changes still succeed, but live in
    // memory for this run.
    EXPECT_TRUE(settings.FileName().isEmpty());
    EXPECT_TRUE(settings.SetValue(QStringLiteral("View/FrameCap"), 5));
    EXPECT_EQ(settings.IntValue(QStringLiteral("View/FrameCap"), 0, 0, 100), 5) << "kept for this run";
    EXPECT_TRUE(fs::is_directory(file));
}

TEST(ExtensionSettingsTest, ALinkIsReadThroughAndReplacedByTheFirstWriteNeverWrittenThrough)
{
    TempDir dir;
    const fs::path elsewhere = dir.Path() / "elsewhere.ini";
    const std::vector<std::uint8_t> theirs = Bytes("[View]\nFrameCap=3\n\n[Future]\nThing=kept\n");
    WriteBytes(elsewhere, theirs);
    const fs::path file = dir.Path() / "Tovi.ini";
    fs::create_symlink(elsewhere, file);
    ExtensionSettings settings;
    settings.Open(PathText(file));
    EXPECT_EQ(settings.IntValue(QStringLiteral("View/FrameCap"), 0, 0, 100), 3) << "read through the link";
    // This first write has to carry over what was read through the link, FrameCap and the Future
    // section, along with the new key.
    ASSERT_TRUE(settings.SetValue(QStringLiteral("View/ShowAge"), true));

    EXPECT_EQ(ReadBytes(elsewhere), theirs) << "the link's target is never written";
    // Tested on the link itself; the stat call below would follow a link and report on its target.
    EXPECT_FALSE(fs::is_symlink(file));
    struct stat st { };
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ExtensionSettings again;
    again.Open(PathText(file));
    EXPECT_EQ(again.IntValue(QStringLiteral("View/FrameCap"), 0, 0, 100), 3);
    EXPECT_EQ(again.Value(QStringLiteral("Future/Thing")).toString(), QStringLiteral("kept"));
    EXPECT_TRUE(again.BoolValue(QStringLiteral("View/ShowAge"), false));
}

TEST(ExtensionSettingsTest, AFileOverOneMebibyteIsIgnoredWithOneLineAndNeverWrittenOver)
{
    struct Case {
        const char* name;
        std::size_t size;
        bool read;
    };
    // The limit is inclusive: 1048576 bytes are read, 1048577 are not.
    for (const Case& c : {Case{"at the limit", std::size_t{1} << 20, true},
             Case{"a byte over", (std::size_t{1} << 20) + 1, false}}) {
        TempDir dir;
        const fs::path file = dir.Path() / "Tovi.ini";
        std::vector<std::uint8_t> bytes = Bytes("[View]\nFrameCap=3\n[Pad]\nx=");
        // Pads the value of x so that the final newline brings the file to the exact size. The
        // text above is 26 bytes, so the first case gets 1048549 more, then the newline, for
        // 1048576.
        bytes.resize(c.size - 1, 'x');
        bytes.push_back('\n');
        WriteBytes(file, bytes);
        ExtensionSettings settings;
        // Only Open runs under the capture, so the text compared below is what opening the file
        // printed.
        testing::internal::CaptureStderr();
        settings.Open(PathText(file));
        const std::string said = testing::internal::GetCapturedStderr();
        // FrameCap stands at the very start of the file, so getting 0 shows that an oversized file
        // is ignored whole and not read up to the limit.
        EXPECT_EQ(settings.IntValue(QStringLiteral("View/FrameCap"), 0, 0, 100), c.read ? 3 : 0) << c.name;
        if (c.read) {
            EXPECT_EQ(said, "") << c.name;
            // The remaining checks concern just the refused file.
            continue;
        }
        EXPECT_NE(said.find("Tovi.ini is over 1 MiB"), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_TRUE(settings.SetValue(QStringLiteral("View/FrameCap"), 5));
        EXPECT_EQ(settings.IntValue(QStringLiteral("View/FrameCap"), 0, 0, 100), 5) << "kept for this run";
        EXPECT_EQ(ReadBytes(file), bytes) << "never written over";
    }
}

TEST(ExtensionSettingsTest, ReconnectForTheRunWinsOverTheFileAndIsNeverWritten)
{
    TempDir dir;
    const fs::path file = dir.Path() / "Tovi.ini";
    const std::vector<std::uint8_t> stored = Bytes("[View]\nReconnect=false\n");
    WriteBytes(file, stored);
    ExtensionSettings settings;
    settings.Open(PathText(file));
    EXPECT_FALSE(ViewSettings::Read(settings).reconnect);
    // Set without naming a settings object, yet the next Read of this one sees it: the override is
    // shared by the whole process.
    ViewSettings::SetReconnectForRun(true);
    EXPECT_TRUE(ViewSettings::Read(settings).reconnect);
    // The default passed is true, so false can only have come from the stored value.
    EXPECT_FALSE(settings.BoolValue(ViewSettings::ReconnectKey(), true)) << "the stored value stays";
    // Clearing the override brings the file's value back and keeps it from leaking into later
    // tests in the same process.
    ViewSettings::SetReconnectForRun(std::nullopt);
    EXPECT_FALSE(ViewSettings::Read(settings).reconnect);
    EXPECT_EQ(ReadBytes(file), stored);
}

} // namespace
} // namespace tovi
