/*
 * Covers how Tovi.PAT becomes a list of model and path entries, and how a single record is packed.
 * The file tests put raw bytes into a temporary folder, hand ReadTemplateFile that folder instead
 * of a file name, and compare the entries. A record is 128 bytes: two fields of 32 UTF-16 units,
 * the model at byte 0 and the path at byte 64.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "store/StoreFiles.h"
#include "tests/support/store/StoreBytes.h"
#include "tests/support/store/TempDir.h"

namespace tovi {
namespace {

using test::TempDir;
using test::WriteBytes;

// Joins the records with no header or separator, so record n starts at byte n * 128 of the result.
std::vector<std::uint8_t> Records(const std::vector<TemplateRecord>& records)
{
    std::vector<std::uint8_t> bytes;
    for (const TemplateRecord& record : records)
        bytes.insert(bytes.end(), record.bytes.begin(), record.bytes.end());
    return bytes;
}

TEST(TemplateFile, MissingAndEmptyFilesGiveNoTemplates)
{
    TempDir dir;
    EXPECT_TRUE(ReadTemplateFile(dir.Path()).empty());
    WriteBytes(dir / "Tovi.PAT", {});
    EXPECT_TRUE(ReadTemplateFile(dir.Path()).empty());
}

TEST(TemplateFile, RecordsComeInFileOrderEmptyAndEqualOnesIncluded)
{
    TempDir dir;
    WriteBytes(dir / "Tovi.PAT",
        Records({TemplateRecord::Make(u"Axis 2100", u"axis-cgi/jpg/image.cgi"),
            TemplateRecord::Make(u"", u"snapshot.jpg"),
            TemplateRecord::Make(u"Axis 2100", u"jpg/image.jpg")}));
    const std::vector<TemplateEntry> entries = ReadTemplateFile(dir.Folder());
    const std::vector<TemplateEntry> expected = {
        {u"Axis 2100", u"axis-cgi/jpg/image.cgi"}, {u"", u"snapshot.jpg"}, {u"Axis 2100", u"jpg/image.jpg"}};
    EXPECT_EQ(entries, expected);
}

TEST(TemplateFile, AFieldOf32UnitsWithoutNulIsTakenFromThatFieldAlone)
{
    TempDir dir;
    const std::u16string model(32, u'M');
    const std::u16string path = u"abcdefghijklmnopqrstuvwxyz012345";
    ASSERT_EQ(path.size(), 32u);
    std::vector<std::uint8_t> bytes = test::Utf16Le(model + path);
    ASSERT_EQ(bytes.size(), TemplateRecord::Size);
    bytes.resize(2 * TemplateRecord::Size, 0x55); // the next record has no NUL either
    WriteBytes(dir / "Tovi.PAT", bytes);

    const std::vector<TemplateEntry> entries = ReadTemplateFile(dir.Path());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].model, model);
    EXPECT_EQ(entries[0].jpegPath, path);
    // Two filler bytes 0x55 make one unit 0x5555, and 32 of them fill the field.
    EXPECT_EQ(entries[1].model, std::u16string(32, u'\x5555'));
}

TEST(TemplateFile, MakeWritesNoNulWhenTheTextFillsTheField)
{
    // The 40 units are cut to 32, which take bytes 0 to 63. Byte 64 must then hold the path's
    // first letter, not a terminator.
    const TemplateRecord full = TemplateRecord::Make(std::u16string(40, u'x'), u"p");
    EXPECT_EQ(full.Model(), std::u16string(32, u'x'));
    EXPECT_EQ(full.bytes[64], 'p');
    EXPECT_EQ(full.JpegPath(), u"p");
}

TEST(TemplateFile, AShortLastPieceIsARecordWithZeroedRest)
{
    TempDir dir;
    std::vector<std::uint8_t> bytes = Records({TemplateRecord::Make(u"One", u"one.jpg")});
    // Four units are 8 bytes, so the file has 136. The second record lacks 120 bytes, and their
    // zeros end the model after "Half" and leave the path empty.
    const std::vector<std::uint8_t> piece = test::Utf16Le(u"Half");
    bytes.insert(bytes.end(), piece.begin(), piece.end());
    WriteBytes(dir / "Tovi.PAT", bytes);

    const std::vector<TemplateEntry> entries = ReadTemplateFile(dir.Path());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].model, u"Half");
    EXPECT_EQ(entries[1].jpegPath, u"");
}

} // namespace
} // namespace tovi
