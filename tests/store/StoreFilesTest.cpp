/*
 * Checks how camera tables and the settings record travel to and from disk. A camera file is the
 * 420-byte records back to back without header or count, so the number of records follows from the
 * length, and a settings file is one 140-byte record. Both readers fill an object the caller
 * passes in: the camera reader appends to the table, and the settings reader overwrites only the
 * bytes the file supplies. Bytes that no field shows must survive a read followed by a write.
 */
#include "store/StoreFiles.h"

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/store/StoreBytes.h"
#include "tests/support/store/TempDir.h"

namespace tovi {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// The step of 31 is odd, so the values repeat only after 256 bytes and a piece read from a
// slightly wrong offset would show up as a mismatch.
std::vector<std::uint8_t> Junk(std::size_t size, std::uint8_t seed)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + i * 31);
    return bytes;
}

std::vector<std::uint8_t> Concat(const CameraTable& table)
{
    std::vector<std::uint8_t> bytes;
    // Joining the records in index order gives the exact content a camera file must have.
    for (std::int32_t i = 0; i < table.Count(); ++i)
        bytes.insert(bytes.end(), table.At(i).Bytes().begin(), table.At(i).Bytes().end());
    return bytes;
}

TEST(CameraFile, ThreeRecordsAre1260BytesAndReadBackByteForByte)
{
    TempDir dir;
    CameraTable table;
    table.Append(
        CameraRecord::Camera(u"Вход", u"192.168.0.10:8080", u"axis-cgi/jpg/image.cgi", u"admin", u"секрет"));
    // This name has 22 units, so only its last letter is lost.
    table.Append(CameraRecord::Group(u"Двор и парковка у дома")); // cut to 21
    table.Append(CameraRecord::Camera(u"Склад", u"cam.local", u"snapshot.jpg", u"", u""));

    const auto file = dir / "Tovi.cdb";
    ASSERT_FALSE(WriteCameraFile(file, table));
    const std::vector<std::uint8_t> bytes = ReadBytes(file);
    ASSERT_EQ(bytes.size(), 1260u);
    EXPECT_EQ(bytes, Concat(table));

    CameraTable again;
    ReadCameraFile(file, again);
    ASSERT_EQ(again.Count(), 3);
    for (std::int32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(again.At(i) == table.At(i)) << i;
    EXPECT_EQ(again.At(1).Name(), u"Двор и парковка у дом");
    EXPECT_TRUE(again.At(1).IsGroup());
}

TEST(CameraFile, BytesAfterEachNulSurviveAReadAndAWrite)
{
    TempDir dir;
    std::vector<std::uint8_t> original = Junk(2 * CameraRecord::Size, 7);
    // Give both records short, NUL-ended values so the junk sits after the NULs.
    for (std::size_t base : {std::size_t{0}, CameraRecord::Size}) {
        // A kind of 0 makes both records cameras, and the junk in every other byte would be lost
        // if a read rebuilt records from their texts.
        original[base] = 0;
        original[base + 1] = 0;
        original[base + 2] = 0;
        original[base + 3] = 0;
        for (std::size_t offset : {4u, 36u, 292u, 356u, 388u}) {
            original[base + offset] = 'z';
            original[base + offset + 1] = 0;
            original[base + offset + 2] = 0;
            original[base + offset + 3] = 0;
        }
    }
    const auto file = dir / "Tovi.cdb";
    WriteBytes(file, original);

    CameraTable table;
    ReadCameraFile(file, table);
    ASSERT_EQ(table.Count(), 2);
    EXPECT_EQ(table.At(1).Name(), u"z");
    EXPECT_EQ(table.At(1).Address(), u"z");
    ASSERT_FALSE(WriteCameraFile(file, table));
    EXPECT_EQ(ReadBytes(file), original);
}

TEST(CameraFile, MissingFileLeavesTheTableEmptyAndAnEmptyTableWritesZeroBytes)
{
    TempDir dir;
    const auto file = dir / "Tovi.cdb";
    CameraTable table;
    ReadCameraFile(file, table);
    EXPECT_EQ(table.Count(), 0);

    // An empty table still creates its file, so a saved empty list and a missing file differ on
    // disk although both read back as no records.
    ASSERT_FALSE(WriteCameraFile(file, table));
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(std::filesystem::file_size(file), 0u);
    ReadCameraFile(file, table);
    EXPECT_EQ(table.Count(), 0);
}

TEST(CameraFile, AShortLastPieceIsARecordWithZeroedRest)
{
    TempDir dir;
    const CameraRecord first = CameraRecord::Camera(u"one", u"h", u"p", u"u", u"w");
    std::vector<std::uint8_t> bytes(first.Bytes().begin(), first.Bytes().end());
    const std::vector<std::uint8_t> piece = {1, 0, 0, 0, 'g', 0, 'r', 0, 'p'}; // an odd byte after "gr"
    bytes.insert(bytes.end(), piece.begin(), piece.end());
    const auto file = dir / "Tovi.cdb";
    WriteBytes(file, bytes);

    CameraTable table;
    ReadCameraFile(file, table);
    // The file has 420 + 9 bytes, so the second record starts with a piece that breaks off in the
    // middle of the unit for 'p'. The zeroed rest supplies that unit's high byte and the NUL,
    // which makes the name "grp".
    ASSERT_EQ(table.Count(), 2);
    EXPECT_TRUE(table.At(0) == first);
    EXPECT_TRUE(table.At(1).IsGroup());
    EXPECT_EQ(table.At(1).Name(), u"grp");
    EXPECT_EQ(table.At(1).Bytes()[piece.size()], 0);
    EXPECT_EQ(table.At(1).Bytes()[CameraRecord::Size - 1], 0);
}

TEST(CameraFile, ReadingAppendsToWhatTheTableHolds)
{
    TempDir dir;
    CameraTable source;
    source.Append(CameraRecord::Group(u"file"));
    ASSERT_FALSE(WriteCameraFile(dir / "Tovi.cdb", source));

    CameraTable table;
    // A caller that wants only the file's records must start with an empty table, because reading
    // doesn't clear what is there.
    table.Append(CameraRecord::Group(u"before"));
    ReadCameraFile(dir / "Tovi.cdb", table);
    ASSERT_EQ(table.Count(), 2);
    EXPECT_EQ(table.At(1).Name(), u"file");
}

TEST(CameraFile, AFolderOrAPipeInsteadOfAFileReadsAsMissing)
{
    TempDir dir;
    std::filesystem::create_directory(dir / "Tovi.cdb");
    // By default, opening a FIFO for reading waits until some process opens it for writing. None
    // does here, so a reader that opens it in the plain way would hang this test instead of
    // failing it.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    for (const char* name : {"Tovi.cdb", "pipe"}) {
        CameraTable table;
        ReadCameraFile(dir / name, table); // a pipe without a writer must not block
        EXPECT_EQ(table.Count(), 0) << name;
    }
}

// The password takes bytes 4 to 39 and the three camera names take 32 bytes each from 40, 72 and
// 104. That leaves 136 to 139, which no setter here reaches.
TEST(SettingsRecord, LayoutAndLimits)
{
    SettingsRecord record;
    record.SetUsePassword(1);
    record.SetPassword(u"abcdefghijklmnopqrstuvwxyz");
    record.SetTopLeftCamera(u"<нет>");
    record.SetTopRightCamera(u"0123456789abcdefXYZ");
    record.SetBottomCamera(u"Двор");
    const auto bytes = record.Bytes();

    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(record.Password(), u"abcdefghijklmnopq"); // 17 units and the NUL fill the field
    EXPECT_TRUE(test::HoldsUnits(bytes, 4, u"abcdefghijklmnopq"));
    // The OR is 0 only if both bytes are, so this checks one whole NUL unit. It stands at 4 + 17 *
    // 2 = 38, the last unit before the next field.
    EXPECT_EQ(bytes[38] | bytes[39], 0);
    EXPECT_TRUE(test::HoldsUnits(bytes, 40, u"<нет>"));
    EXPECT_EQ(record.TopRightCamera(), u"0123456789abcde");
    // A camera name keeps 15 units, so the NUL of the one at 72 stands at 72 + 15 * 2 = 102.
    EXPECT_EQ(bytes[102] | bytes[103], 0);
    EXPECT_TRUE(test::HoldsUnits(bytes, 104, u"Двор"));
    EXPECT_EQ(record.BottomCamera(), u"Двор");
}

struct PasswordCase {
    std::u16string stored;
    std::u16string typed;
    bool equal;
};

class LoginPassword : public testing::TestWithParam<PasswordCase> { };

TEST_P(LoginPassword, ComparesUnitsUpToTheNul)
{
    SettingsRecord record;
    record.SetPassword(GetParam().stored);
    EXPECT_EQ(record.PasswordEquals(GetParam().typed), GetParam().equal);
}

// The last pair has 16 units, one below the limit of 17, so it is stored uncut and still matches.
INSTANTIATE_TEST_SUITE_P(Passwords, LoginPassword,
    testing::Values(PasswordCase{u"Secret", u"Secret", true}, PasswordCase{u"Secret", u"secret", false},
        PasswordCase{u"Secret", u"Secret ", false}, PasswordCase{u"Secret", u"Secre", false},
        PasswordCase{u"", u"", true}, PasswordCase{u"", u"x", false},
        PasswordCase{u"1234567890123456", u"1234567890123456", true}));

struct SettingsFileCase {
    const char* label;
    std::size_t fileSize;
};

void PrintTo(const SettingsFileCase& c, std::ostream* os)
{
    *os << c.label;
}

class SettingsFileLength : public testing::TestWithParam<SettingsFileCase> { };

// Bytes the file supplies replace the record's; the rest keep the defaults; bytes past 140 are
// never taken.
TEST_P(SettingsFileLength, FillsFromTheStart)
{
    TempDir dir;
    const std::vector<std::uint8_t> content = Junk(GetParam().fileSize, 3);
    WriteBytes(dir / "Tovi.pdb", content);

    SettingsRecord defaults;
    defaults.SetPassword(u"default");
    defaults.SetBottomCamera(u"keep");
    // The reader changes its argument, so the untouched defaults are kept apart to compare with.
    SettingsRecord record = defaults;
    // An existing file counts as read even when it is empty and supplies nothing. False is left
    // for a file that isn't there.
    ASSERT_TRUE(ReadSettingsFile(dir / "Tovi.pdb", record));
    for (std::size_t i = 0; i < SettingsRecord::Size; ++i) {
        // With 61 bytes, 0 to 60 come from the file and 61 onward from the defaults. The cut falls
        // inside the unit at 60 and 61, so the merge works by bytes and takes no notice of fields
        // or units.
        const std::uint8_t expected = i < content.size() ? content[i] : defaults.Bytes()[i];
        ASSERT_EQ(record.Bytes()[i], expected) << "byte " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, SettingsFileLength,
    testing::Values(SettingsFileCase{"empty", 0}, SettingsFileCase{"usePasswordOnly", 4},
        SettingsFileCase{"oddCut", 61}, SettingsFileCase{"exact", 140}, SettingsFileCase{"longer", 500}),
    [](const auto& param) { return std::string(param.param.label); });

TEST(SettingsFile, MissingFileReportsFalseAndKeepsTheRecord)
{
    TempDir dir;
    SettingsRecord record;
    record.SetUsePassword(2);
    const SettingsRecord before = record;
    EXPECT_FALSE(ReadSettingsFile(dir / "Tovi.pdb", record));
    EXPECT_TRUE(record == before);
    // A folder under the file's name is reported just like a missing file, and the record must
    // again stay as it was.
    std::filesystem::create_directory(dir / "Tovi.pdb");
    EXPECT_FALSE(ReadSettingsFile(dir / "Tovi.pdb", record));
    EXPECT_TRUE(record == before);
}

TEST(SettingsFile, WritesExactly140BytesAndCarriesTheSpareBytes)
{
    TempDir dir;
    std::vector<std::uint8_t> onDisk(SettingsRecord::Size, 0);
    // These four bytes lie behind the last field. They reach the new file only because the record
    // is read first and then changed, so saving a freshly made record would not carry them over.
    onDisk[136] = 0xDE;
    onDisk[137] = 0xAD;
    onDisk[138] = 0xBE;
    onDisk[139] = 0xEF;
    WriteBytes(dir / "Tovi.pdb", onDisk);

    SettingsRecord record;
    ASSERT_TRUE(ReadSettingsFile(dir / "Tovi.pdb", record));
    record.SetUsePassword(1);
    record.SetPassword(u"пароль");
    record.SetTopLeftCamera(u"<нет>");
    record.SetTopRightCamera(u"<нет>");
    record.SetBottomCamera(u"<нет>");
    ASSERT_FALSE(WriteSettingsFile(dir / "Tovi.pdb", record));

    const std::vector<std::uint8_t> written = ReadBytes(dir / "Tovi.pdb");
    ASSERT_EQ(written.size(), 140u);
    EXPECT_EQ(written, std::vector<std::uint8_t>(record.Bytes().begin(), record.Bytes().end()));
    EXPECT_EQ(written[136], 0xDE);
    EXPECT_EQ(written[139], 0xEF);
    // The added NUL is part of the comparison, so the check also proves where each name ends: five
    // units and the NUL fill 12 bytes, 40 to 51 for the first.
    for (std::size_t offset : {40u, 72u, 104u})
        EXPECT_TRUE(test::HoldsUnits(written, offset, std::u16string(u"<нет>") + u'\0'));

    SettingsRecord again;
    ASSERT_TRUE(ReadSettingsFile(dir / "Tovi.pdb", again));
    EXPECT_TRUE(again == record);
    EXPECT_TRUE(again.PasswordEquals(u"пароль"));
}

} // namespace
} // namespace tovi
