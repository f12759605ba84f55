// Which record a tree item or a layout name designates.
#include "treewnd/CameraLookup.h"

#include <random>

#include <QString>

#include <gtest/gtest.h>

namespace tovi {
namespace {

// Checks two ways to look up a name in a CameraTable: functions that return a record's index, and
// NameIndex, which gives the image and bold flag that belong to a name. Table builds a small table
// from pairs of name and group flag, in the order given, so the expected indexes can be read off
// the list. The parameterised cases share one constant table. The random test holds NameIndex
// against Reference, a plain scan, and the last test shows the same rule on five records.
CameraTable Table(std::initializer_list<std::pair<std::u16string, bool>> records)
{
    CameraTable table;
    for (const auto& [name, group] : records)
        table.Append(group ? CameraRecord::Group(name) : CameraRecord::Camera(name, u"h", u"p", u"", u""));
    return table;
}

// One name with the index each of the three lookups should return, -1 for no match. The first and
// last index differ only when several cameras have the name.
struct LookupCase {
    const char* what;
    std::u16string name;
    std::int32_t first;
    std::int32_t last;
    std::int32_t lastIgnoringCase;
};

class CameraLookupTest : public ::testing::TestWithParam<LookupCase> { };

// 0 group "Двор", 1 camera "Двор", 2 camera "Вход", 3 camera "Двор", 4 camera "вход", 5 group "Офис"
const CameraTable kTable = Table({{u"Двор", true}, {u"Двор", false}, {u"Вход", false}, {u"Двор", false},
    {u"вход", false}, {u"Офис", true}});

TEST_P(CameraLookupTest, FindsTheRightCamera)
{
    const LookupCase& c = GetParam();
    EXPECT_EQ(FirstCameraNamed(kTable, c.name), c.first) << c.what;
    EXPECT_EQ(LastCameraNamed(kTable, c.name), c.last) << c.what;
    // "Вход" shows the difference: with exact case only record 2 matches, while ignoring case
    // record 4 matches as well and, being later, wins.
    EXPECT_EQ(LastCameraNamedIgnoringCase(kTable, c.name), c.lastIgnoringCase) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Names, CameraLookupTest,
    ::testing::Values(LookupCase{"group and cameras share a name: groups never count", u"Двор", 1, 3, 3},
        LookupCase{"exact case for the tree, any case for the layout", u"Вход", 2, 2, 4},
        LookupCase{"small letters", u"вход", 4, 4, 4},
        LookupCase{"capitals only match ignoring case", u"ВХОД", -1, -1, 4},
        LookupCase{"a group only", u"Офис", -1, -1, -1},
        LookupCase{"trailing space differs", u"Вход ", -1, -1, -1},
        LookupCase{"no camera", u"<нет>", -1, -1, -1}, LookupCase{"empty name", u"", -1, -1, -1}));

TEST(CameraLookup, EmptyTableFindsNothing)
{
    const CameraTable empty;
    EXPECT_EQ(FirstCameraNamed(empty, u"a"), -1);
    EXPECT_EQ(LastCameraNamed(empty, u"a"), -1);
    // An empty name must not be taken for a match when there is nothing to compare it with.
    EXPECT_EQ(LastCameraNamedIgnoringCase(empty, u""), -1);
}

// The plain rule the index stands in for: every record of the item's name in table order sets
// the image to its kind; any group among them makes the item bold.
NameLink Reference(const CameraTable& table, const std::u16string& name, bool& found)
{
    // Assigning the image lets the last match win, while "or" keeps bold once a group was seen.
    // found is reported apart, since the link alone cannot tell a miss from a match.
    NameLink link;
    found = false;
    for (std::int32_t i = 0; i < table.Count(); ++i) {
        if (table.At(i).NameEquals(name)) {
            found = true;
            link.image = table.At(i).Kind();
            link.bold = link.bold || table.At(i).IsGroup();
        }
    }
    return link;
}

TEST(NameIndex, GivesTheSameLinkAsScanningEveryRecord)
{
    // The fixed seed gives the same table on each run with one standard library, so a failure can
    // be repeated.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(0, 9);
    CameraTable table;
    // 300 records share ten names, about 30 each, so groups and cameras of one name are well
    // mixed.
    for (int i = 0; i < 300; ++i) {
        const std::u16string name = u"n" + QString::number(pick(random)).toStdU16String();
        // Four of the ten possible draws, 0 to 3, make a group.
        CameraRecord record
            = pick(random) < 4 ? CameraRecord::Group(name) : CameraRecord::Camera(name, u"a", u"", u"", u"");
        if (pick(random) == 0)
            record.SetKind(2); // a kind nothing writes still decides the image index
        table.Append(record);
    }
    const NameIndex index(table);
    // The names drawn end at n9, so n10 is certain to be absent and covers the null result.
    for (int n = 0; n <= 10; ++n) {
        const std::u16string name = u"n" + QString::number(n).toStdU16String();
        bool found = false;
        const NameLink expected = Reference(table, name, found);
        const NameLink* link = index.Find(name);
        ASSERT_EQ(link != nullptr, found) << n;
        if (link) {
            EXPECT_EQ(link->image, expected.image) << n;
            EXPECT_EQ(link->bold, expected.bold) << n;
        }
    }
}

TEST(NameIndex, LastRecordDecidesImageAnyGroupMakesBold)
{
    // For A the camera comes last and gives image 0; for B the group comes last and gives image 1.
    // Both are bold, whichever comes first.
    const CameraTable table
        = Table({{u"A", true}, {u"A", false}, {u"B", false}, {u"B", true}, {u"C", false}});
    const NameIndex index(table);
    ASSERT_NE(index.Find(u"A"), nullptr);
    EXPECT_EQ(index.Find(u"A")->image, 0);
    EXPECT_TRUE(index.Find(u"A")->bold);
    EXPECT_EQ(index.Find(u"B")->image, 1);
    EXPECT_TRUE(index.Find(u"B")->bold);
    EXPECT_EQ(index.Find(u"C")->image, 0);
    EXPECT_FALSE(index.Find(u"C")->bold);
    // The index compares with exact case: "A" is in the table, "a" is not.
    EXPECT_EQ(index.Find(u"a"), nullptr);
}

} // namespace
} // namespace tovi
