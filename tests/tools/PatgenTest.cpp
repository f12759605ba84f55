// The template file generator, run as the build runs it, and the template file the build made.

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "tests/support/PathText.h"
#include "tests/support/TestPaths.h"
#include "tests/support/store/TempDir.h"

namespace tovi::test {
namespace {

// Runs tovi-patgen on small text sources and compares the file it writes, byte for byte, with
// records built here. A record is 128 bytes: two fields of 32 little-endian UTF-16 units, the
// model at byte 0 and the path at byte 64. PatgenTest keeps source and output in a temporary
// directory, and PatgenRefusesTest reuses it with one bad source per parameter. The last test
// takes the file that lies beside the programs apart with the same layout constants.
constexpr std::size_t kRecord = 128;
constexpr std::size_t kFieldUnits = 32;
constexpr std::size_t kPathOffset = 64;

struct RunResult {
    int exitCode = -1;
    std::string errors;
};

RunResult RunPatgen(const QStringList& arguments)
{
    QProcess process;
    process.start(QString::fromStdString((BinDir() / "tovi-patgen").string()), arguments);
    RunResult result;
    // A program that cannot be started ends up here too; the exit code then stays -1, which the
    // callers see as a failure.
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(1000);
        result.errors = "tovi-patgen did not finish";
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.errors = process.readAllStandardError().toStdString();
    return result;
}

std::vector<std::uint8_t> Bytes(const std::string& text)
{
    // The braces choose the iterator-range constructor, because string iterators do not convert to
    // uint8_t. Bytes above 0x7F keep their bit pattern.
    return {text.begin(), text.end()};
}

// Field text as the reader takes it: units up to the first NUL or the end of the field.
std::u16string FieldText(const std::vector<std::uint8_t>& file, std::size_t offset)
{
    std::u16string text;
    for (std::size_t i = 0; i < kFieldUnits; ++i) {
        // The shift binds tighter than the "or", so the second byte becomes the high one: 0x14
        // 0x04 gives 0x0414. at() throws when a field reaches past the end of the file.
        const auto unit = static_cast<char16_t>(file.at(offset + 2 * i) | file.at(offset + 2 * i + 1) << 8);
        if (unit == 0)
            break;
        text.push_back(unit);
    }
    return text;
}

// Expected bytes of one record, written out unit by unit with the NUL and the zero fill.
std::vector<std::uint8_t> RecordBytes(std::u16string_view model, std::u16string_view path)
{
    std::vector<std::uint8_t> record(kRecord, 0);
    // put does not check lengths: a text of more than 32 units would run into the next field, and
    // one of exactly 32 would leave no NUL.
    auto put = [&record](std::size_t offset, std::u16string_view text) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            // Low byte first: U+041A is stored as 0x1A 0x04.
            record[offset + 2 * i] = static_cast<std::uint8_t>(text[i] & 0xFF);
            record[offset + 2 * i + 1] = static_cast<std::uint8_t>(text[i] >> 8);
        }
    };
    put(0, model);
    put(kPathOffset, path);
    return record;
}

class PatgenTest : public ::testing::Test {
protected:
    RunResult Generate(const std::string& source)
    {
        // Each call replaces the source file, so a test can count on its own text being the whole
        // input.
        WriteBytes(m_dir / "templates.txt", Bytes(source));
        return RunPatgen({PathText(m_dir / "templates.txt"), PathText(Output())});
    }
    std::filesystem::path Output() const { return m_dir / "Tovi.PAT"; }

    TempDir m_dir;
};

TEST_F(PatgenTest, WritesOneRecordPerLineInSourceOrder)
{
    // Both long texts have 31 units, which fills the field up to the one unit left for the NUL.
    const std::string longModel(31, 'M');
    const std::string longPath = "cgi-bin/" + std::string(23, 'p'); // 31 characters
    // The blank, whitespace-only and comment lines, indented or not, must give no record. Blanks
    // around a name or path are dropped, those inside a name stay, and both line endings are
    // accepted.
    const RunResult run = Generate("# comment\r\n"
                                   "\n"
                                   "   \t  \n"
                                   "Axis\taxis-cgi/jpg/image.cgi\r\n"
                                   "  # indented comment\n"
                                   "  Камера «Двор»  \t  snap.jpg  \n"
        + longModel + "\t" + longPath + "\n" + "Cam \xF0\x9F\x93\xB7\tx.jpg"); // no line end at the end
    ASSERT_EQ(run.exitCode, 0) << run.errors;

    std::vector<std::uint8_t> expected;
    // The camera sign U+1F4F7 lies outside the 16-bit range and takes two units, 0xD83D and
    // 0xDCF7, in the expected record.
    for (const auto& record :
        {RecordBytes(u"Axis", u"axis-cgi/jpg/image.cgi"), RecordBytes(u"Камера «Двор»", u"snap.jpg"),
            RecordBytes(std::u16string(31, u'M'), u"cgi-bin/" + std::u16string(23, u'p')),
            RecordBytes(u"Cam \U0001F4F7", u"x.jpg")})
        expected.insert(expected.end(), record.begin(), record.end());
    // Comparing the whole file, 4 × 128 = 512 bytes, also covers the record order and the zero
    // fill, and rules out a header or trailer.
    EXPECT_EQ(ReadBytes(Output()), expected);
}

TEST_F(PatgenTest, SourceWithoutTemplatesGivesAnEmptyFile)
{
    const RunResult run = Generate("# nothing yet\n\n");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    // file_size throws for a file that is not there, so existence is asserted first.
    ASSERT_TRUE(std::filesystem::exists(Output()));
    EXPECT_EQ(std::filesystem::file_size(Output()), 0u);
}

TEST_F(PatgenTest, MissingSourceIsRefusedAndWritesNothing)
{
    const RunResult run = RunPatgen({PathText(m_dir / "absent.txt"), PathText(Output())});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.errors.find("absent.txt"), std::string::npos) << run.errors;
    EXPECT_FALSE(std::filesystem::exists(Output()));
}

// A source with one faulty line. The line number counts from 1 and includes comment lines, and the
// reason is a part of the expected message, not all of it.
struct BadLine {
    const char* name;
    std::string source;
    int line;
    const char* reason;
};

// GoogleTest finds this function by its name and uses it to print a parameter; otherwise it would
// dump the raw bytes of the struct.
void PrintTo(const BadLine& bad, std::ostream* out)
{
    *out << bad.name;
}

class PatgenRefusesTest : public PatgenTest, public ::testing::WithParamInterface<BadLine> { };

TEST_P(PatgenRefusesTest, NamesTheLineAndLeavesTheOldFile)
{
    // An output file from an earlier run must survive a refused source, so a recognisable one is
    // put in place first.
    const std::vector<std::uint8_t> previous = Bytes("previous contents");
    WriteBytes(Output(), previous);

    const RunResult run = Generate(GetParam().source);

    EXPECT_NE(run.exitCode, 0);
    const std::string where = "templates.txt:" + std::to_string(GetParam().line) + ":";
    EXPECT_NE(run.errors.find(where), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find(GetParam().reason), std::string::npos) << run.errors;
    EXPECT_EQ(ReadBytes(Output()), previous);
    // Nothing but the source and the old output may remain, so a partly written file under another
    // name fails the test.
    for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path()))
        EXPECT_TRUE(entry.path().filename() == "Tovi.PAT" || entry.path().filename() == "templates.txt")
            << entry.path();
}

// A valid line put before the faulty one shifts the expected number: one copy makes it 2, two
// copies make it 3.
const std::string kGood = "Axis\taxis-cgi/jpg/image.cgi\n";

// The limits are 31 units for both fields. "cgi-bin/" and 24 letters make 8 + 24 = 32, one too
// many. Thirty letters and one surrogate pair are only 31 characters but 30 + 2 = 32 units, so
// counting characters would wrongly accept them.
INSTANTIATE_TEST_SUITE_P(BadSources, PatgenRefusesTest,
    ::testing::Values(BadLine{"PathOf32Characters", kGood + "Long\tcgi-bin/" + std::string(24, 'p') + "\n", 2,
                          "path is longer"},
        BadLine{"PathOf32Cyrillic",
            "Cam\t" +
                [] {
                    // 32 letters of two bytes each are 64 bytes of UTF-8 but 32 units of UTF-16,
                    // one more than the field can hold beside its NUL.
                    std::string s;
                    for (int i = 0; i < 32; ++i)
                        s += "ж";
                    return s;
                }()
                + "\n",
            1, "path is longer"},
        BadLine{"LeadingSlash", "# c\n" + kGood + "Axis\t/axis-cgi/jpg/image.cgi\n", 3, "starts with \"/\""},
        BadLine{"ModelOf32Characters", std::string(32, 'M') + "\tsnap.jpg\n", 1, "model is longer"},
        BadLine{"ModelOf32UnitsWithPair", std::string(30, 'M') + "\xF0\x9F\x93\xB7\tsnap.jpg\n", 1,
            "model is longer"},
        BadLine{"NoTab", kGood + "Axis axis-cgi/jpg/image.cgi\n", 2, "no TAB"},
        BadLine{"TwoTabs", "Axis\taxis-cgi\tjpg\n", 1, "more than one TAB"},
        BadLine{"EmptyModel", "\tsnap.jpg\n", 1, "model is empty"},
        BadLine{"EmptyPath", kGood + kGood + "Bosch\t  \r\n", 3, "path is empty"},
        BadLine{"ControlCharacter", "Bo\x01sch\tsnap.jpg\n", 1, "control character"},
        BadLine{"BrokenUtf8", "Bosch\tsnap\xC3.jpg\n", 1, "UTF-8"},
        BadLine{"OverlongUtf8", "Bosch\tsnap\xC0\xAF.jpg\n", 1, "UTF-8"},
        BadLine{"SurrogateInUtf8", "Bosch\tsnap\xED\xA0\x80.jpg\n", 1, "UTF-8"}),
    [](const ::testing::TestParamInfo<BadLine>& param) { return std::string(param.param.name); });

// The file the build placed beside the program is one the camera editor can use as it is.
TEST(BuiltTemplateFileTest, EveryPathFitsTheCameraEditor)
{
    const auto file = ReadBytes(BinDir() / "Tovi.PAT");
    ASSERT_FALSE(file.empty());
    // Whole records only: this keeps the reads in the loop below within the file.
    ASSERT_EQ(file.size() % kRecord, 0u);
    bool axisFound = false;
    for (std::size_t at = 0; at < file.size(); at += kRecord) {
        const std::u16string model = FieldText(file, at);
        const std::u16string path = FieldText(file, at + kPathOffset);
        SCOPED_TRACE(at / kRecord);
        EXPECT_FALSE(model.empty());
        // FieldText stops after 32 units when it meets no NUL, so a length of at most 31 also
        // proves that the field is terminated.
        EXPECT_LE(model.size(), 31u);
        EXPECT_FALSE(path.empty());
        EXPECT_LE(path.size(), 31u);
        EXPECT_NE(path.front(), u'/');
        // The flag is collected over all records because the position of this entry does not
        // matter, only that it is there.
        axisFound = axisFound || path == u"axis-cgi/jpg/image.cgi";
    }
    EXPECT_TRUE(axisFound);
}

} // namespace
} // namespace tovi::test
