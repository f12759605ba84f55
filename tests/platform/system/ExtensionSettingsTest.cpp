/*
 * Checks how ExtensionSettings reads, stores and lists values kept in an INI file, with a
 * temporary folder for each test. Where a change must last, a second object opens the same path
 * after the first has written, so the value comes back through the file. Other tests plant
 * contents or a folder at that path before opening it, and one compares an object that has a file
 * with one that was never opened.
 */
#include "platform/system/ExtensionSettings.h"

#include <filesystem>
#include <sys/stat.h>

#include <QString>

#include <gtest/gtest.h>

#include "tests/support/PathText.h"
#include "tests/support/store/TempDir.h"

namespace tovi {
namespace {

namespace fs = std::filesystem;
using test::PathText;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// Copies the characters up to the terminating NUL and leaves the NUL out, so a planted file holds
// just the text.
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
    struct stat st { };
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    // The mask takes in the set-id and sticky bits too, so the mode must be exactly 0600.
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    // The first object is still alive here, so SetValue must have reached the disk by itself and
    // not left the write to the destructor.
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
    // Removing a key that is not there still counts as success.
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
    WriteBytes(file, Bytes("[View]\nFrameCap=900\nReconnect=perhaps\nAge=abc\n"));
    ExtensionSettings settings;
    settings.Open(PathText(file));
    // 900 is above the maximum of 100 and gives the default 0; it is not cut down to 100. In the
    // same way "abc" is no number and gives 4, and "perhaps" is no boolean and gives false.
    EXPECT_EQ(settings.IntValue(QStringLiteral("View/FrameCap"), 0, 0, 100), 0);
    EXPECT_EQ(settings.IntValue(QStringLiteral("View/Age"), 4, 0, 100), 4);
    EXPECT_FALSE(settings.BoolValue(QStringLiteral("View/Reconnect"), false));
}

TEST(ExtensionSettingsTest, AnUnreadableFileGivesTheDefaultsAndIsNeverWrittenOver)
{
    TempDir dir;
    const fs::path file = dir.Path() / "Tovi.ini";
    fs::create_directory(file); // in the file's place
    ExtensionSettings settings;
    settings.Open(PathText(file));
    // The empty name shows that no file is attached, so the change below can live only in memory.
    EXPECT_TRUE(settings.FileName().isEmpty());
    EXPECT_TRUE(settings.SetValue(QStringLiteral("View/FrameCap"), 5));
    EXPECT_EQ(settings.IntValue(QStringLiteral("View/FrameCap"), 0, 0, 100), 5) << "kept for this run";
    EXPECT_TRUE(fs::is_directory(file));
}

TEST(ExtensionSettingsTest, GroupsListTheirKeysInMemoryAndOnDisk)
{
    TempDir dir;
    ExtensionSettings memory;
    ExtensionSettings disk;
    disk.Open(PathText(dir.Path() / "Tovi.ini"));
    // The first object never had Open called on it, yet the same steps must give the same list.
    for (ExtensionSettings* settings : {&memory, &disk}) {
        settings->SetValue(QStringLiteral("Pins/a.example:443"), QStringLiteral("x"));
        settings->SetValue(QStringLiteral("Pins/b.example:8443"), QStringLiteral("y"));
        settings->SetValue(QStringLiteral("View/FrameCap"), 1);
        QStringList keys = settings->ChildKeys(QStringLiteral("Pins"));
        keys.sort();
        // Keys come back without their group, with the colon and port intact, and the key under
        // View is not among them.
        EXPECT_EQ(keys, (QStringList{QStringLiteral("a.example:443"), QStringLiteral("b.example:8443")}));
    }
}

} // namespace
} // namespace tovi
