/*
 * Checks the 420-byte record behind a camera or a group, which starts with a kind and holds its
 * texts as NUL-ended UTF-16LE. Records are made by Camera, Group, the setters or FromBytes, and
 * the tests then look at the same bytes twice, through the readers and directly. The direct look
 * is needed because readers stop at a NUL, so changed bytes behind it would go unseen. Group names
 * may outgrow the space a camera's name has and then run over the address bytes.
 */
#include "store/CameraRecord.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/store/StoreBytes.h"

namespace tovi {
namespace {

using test::HoldsUnits;

// The units cycle through 20 consecutive values, so a short call gives a prefix of a longer one
// with the same start. Units(u'a', 21) is 'a' to 't' and 'a' again, just what cutting Units(u'a',
// 40) to 21 must leave.
std::u16string Units(char16_t first, std::size_t count)
{
    std::u16string text;
    for (std::size_t i = 0; i < count; ++i)
        text.push_back(static_cast<char16_t>(first + i % 20));
    return text;
}

bool IsNul(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    return bytes[offset] == 0 && bytes[offset + 1] == 0;
}

TEST(CameraRecord, NewRecordIsAllZero)
{
    const CameraRecord record;
    EXPECT_TRUE(
        std::all_of(record.Bytes().begin(), record.Bytes().end(), [](std::uint8_t b) { return b == 0; }));
    EXPECT_TRUE(record.IsCamera());
    EXPECT_EQ(record.Name(), u"");
}

TEST(CameraRecord, KindIsLittleEndianAndOnlyZeroAndOneHaveMeaning)
{
    CameraRecord record;
    record.SetKind(0x01020304);
    EXPECT_EQ(record.Bytes()[0], 0x04);
    EXPECT_EQ(record.Bytes()[3], 0x01);
    EXPECT_FALSE(record.IsCamera());
    EXPECT_FALSE(record.IsGroup());
    record.SetKind(-1);
    EXPECT_EQ(record.Kind(), -1);
    EXPECT_FALSE(record.IsGroup());

    const CameraRecord group = CameraRecord::Group(u"G");
    EXPECT_EQ(group.Bytes()[0], 1);
    EXPECT_TRUE(group.IsGroup());
    EXPECT_FALSE(group.IsCamera());
}

TEST(CameraRecord, TwentyOneCharacterGroupNameRunsIntoTheAddressBytes)
{
    const std::u16string name = u"Группа двадцать один!";
    ASSERT_EQ(name.size(), 21u);
    const CameraRecord group = CameraRecord::Group(name);
    const auto bytes = group.Bytes();
    EXPECT_TRUE(HoldsUnits(bytes, 4, name)); // bytes 4..45
    // The 21 units fill 42 bytes from offset 4, so the NUL lands on 46 and 47. A camera's address
    // starts at 36, so name and NUL together cover its first 12 bytes.
    EXPECT_TRUE(IsNul(bytes, 46));
    EXPECT_EQ(group.Name(), name);
    EXPECT_TRUE(group.NameEquals(name));

    // Still whole after a trip through bytes, as after a restart.
    const CameraRecord again = CameraRecord::FromBytes(bytes);
    EXPECT_EQ(again.Name(), name);
    EXPECT_TRUE(again.IsGroup());
}

TEST(CameraRecord, LongerNamesAreCutToTwentyOne)
{
    CameraRecord record;
    // The limit of 21 comes from SetName and not from the kind: this record still has kind 0, a
    // camera, while Camera() cuts its name to 15.
    record.SetName(Units(u'a', 40));
    EXPECT_EQ(record.Name(), Units(u'a', 21));
    EXPECT_TRUE(IsNul(record.Bytes(), 46));
}

TEST(CameraRecord, FullLengthCameraFieldsEachEndInTheirOwnBytes)
{
    // Each length is the longest that fits with its NUL, for example 256 / 2 - 1 = 127 units for
    // the address and 64 / 2 - 1 = 31 for the path.
    const std::u16string name = Units(u'A', 15), address = Units(u'a', 127), path = Units(u'0', 31),
                         user = Units(u'K', 15), password = Units(u'k', 15);
    const CameraRecord record = CameraRecord::Camera(name, address, path, user, password);
    const auto bytes = record.Bytes();

    struct Field {
        std::size_t offset;
        std::size_t size;
        const std::u16string& text;
        std::u16string read;
    };
    const Field fields[] = {
        {4, 32, name, record.Name()},
        {36, 256, address, record.Address()},
        {292, 64, path, record.JpegPath()},
        {356, 32, user, record.User()},
        {388, 32, password, record.Password()},
    };
    for (const Field& field : fields) {
        SCOPED_TRACE(field.offset);
        EXPECT_EQ(field.read, field.text);
        EXPECT_TRUE(HoldsUnits(bytes, field.offset, field.text));
        EXPECT_TRUE(IsNul(bytes, field.offset + field.size - 2));
    }
    EXPECT_TRUE(record.IsCamera());
}

TEST(CameraRecord, CameraFieldsLongerThanTheirFieldAreCut)
{
    const CameraRecord record = CameraRecord::Camera(
        Units(u'A', 30), Units(u'a', 300), Units(u'0', 40), Units(u'K', 20), Units(u'k', 20));
    EXPECT_EQ(record.Name(), Units(u'A', 15));
    EXPECT_EQ(record.Address(), Units(u'a', 127));
    EXPECT_EQ(record.JpegPath(), Units(u'0', 31));
    EXPECT_EQ(record.User(), Units(u'K', 15));
    EXPECT_EQ(record.Password(), Units(u'k', 15));
}

TEST(CameraRecord, SettersKeepTheBytesAfterTheirNul)
{
    std::vector<std::uint8_t> junk(CameraRecord::Size);
    // The filler runs from 0x41 to 0x47 without a zero, so a setter that cleared the rest of its
    // field would be caught.
    for (std::size_t i = 0; i < junk.size(); ++i)
        junk[i] = static_cast<std::uint8_t>(0x41 + i % 7);
    CameraRecord record = CameraRecord::FromBytes(junk);
    record.SetName(u"ab");
    record.SetPassword(u"p");

    const auto bytes = record.Bytes();
    EXPECT_EQ(record.Name(), u"ab");
    EXPECT_EQ(record.Password(), u"p");
    for (std::size_t i = 0; i < CameraRecord::Size; ++i) {
        // Two units and a NUL take six bytes from offset 4, and one unit and a NUL take four from
        // 388. Everything outside these two ranges must be untouched.
        const bool written = (i >= 4 && i < 10) || (i >= 388 && i < 392);
        if (!written) {
            EXPECT_EQ(bytes[i], junk[i]) << "byte " << i;
        }
    }
}

TEST(CameraRecord, ReadersStopAtTheEndOfTheirRecordOrField)
{
    // No NUL anywhere: a name reads on to the record's end; other fields stop at their own end.
    const std::vector<std::uint8_t> full = test::Utf16Le(std::u16string(CameraRecord::Size / 2, u'x'));
    const CameraRecord record = CameraRecord::FromBytes(full);
    // That is (420 - 4) / 2 = 208 units, because a name may legally pass byte 36. The other fields
    // return their full width here, one unit more than the setters store.
    EXPECT_EQ(record.Name().size(), (CameraRecord::Size - 4) / 2);
    EXPECT_EQ(record.Address().size(), 128u);
    EXPECT_EQ(record.JpegPath().size(), 32u);
    EXPECT_EQ(record.Password().size(), 16u);
}

TEST(CameraRecord, FromBytesTakesAShortInputAndIgnoresExtraBytes)
{
    // Only six bytes are given, so the NUL that ends "Q" comes from the zeroed rest of the record.
    // After the resize, byte 419 is the last one taken and ten more are dropped.
    std::vector<std::uint8_t> input = {0, 0, 0, 0, u'Q', 0};
    EXPECT_EQ(CameraRecord::FromBytes(input).Name(), u"Q");
    input.resize(CameraRecord::Size + 10, 0xEE);
    const CameraRecord longer = CameraRecord::FromBytes(input);
    EXPECT_EQ(longer.Bytes()[CameraRecord::Size - 1], 0xEE);
    EXPECT_TRUE(CameraRecord::FromBytes({}) == CameraRecord());
}

struct NameCase {
    std::u16string stored;
    std::u16string other;
    bool equal;
};

class NameEquality : public testing::TestWithParam<NameCase> { };

TEST_P(NameEquality, ComparesUnitsUpToTheNul)
{
    const NameCase& c = GetParam();
    EXPECT_EQ(CameraRecord::Group(c.stored).NameEquals(c.other), c.equal);
}

// The last case needs the explicit length 5 to keep its inner NUL. The comparison ends at that
// NUL, so the x behind it doesn't count and the result is equal.
INSTANTIATE_TEST_SUITE_P(Names, NameEquality,
    testing::Values(NameCase{u"Cam", u"Cam", true}, NameCase{u"Cam", u"cam", false},
        NameCase{u"Камера", u"камера", false}, NameCase{u"Cam", u"Cam ", false},
        NameCase{u"Cam ", u"Cam", false}, NameCase{u"", u"", true}, NameCase{u"", u"a", false},
        NameCase{u"a", u"", false}, NameCase{u"Cam", u"Ca", false},
        NameCase{u"Cam", std::u16string(u"Cam\0x", 5), true}));

} // namespace
} // namespace tovi
