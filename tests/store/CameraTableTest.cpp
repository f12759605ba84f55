/*
 * Checks the ordered list of records, in which a position is the only handle on a record. Append
 * returns the index the new record gets, FindFirst turns a name into an index, and At, Replace and
 * RemoveAt take one. Indexes go stale when an earlier record is removed, so they must be looked up
 * again after RemoveAt.
 */
#include "store/CameraTable.h"

#include <gtest/gtest.h>

namespace tovi {
namespace {

CameraTable Table(std::initializer_list<CameraRecord> records)
{
    CameraTable table;
    for (const CameraRecord& record : records)
        table.Append(record);
    return table;
}

TEST(CameraTable, AppendReturnsTheFormerCountAndKeepsOrder)
{
    CameraTable table;
    EXPECT_EQ(table.Count(), 0);
    EXPECT_EQ(table.Append(CameraRecord::Group(u"one")), 0);
    EXPECT_EQ(table.Append(CameraRecord::Camera(u"two", u"h", u"p", u"", u"")), 1);
    EXPECT_EQ(table.Append(CameraRecord::Group(u"three")), 2);
    EXPECT_EQ(table.Count(), 3);
    EXPECT_EQ(table.At(0).Name(), u"one");
    EXPECT_EQ(table.At(1).Name(), u"two");
    EXPECT_EQ(table.At(2).Name(), u"three");
}

TEST(CameraTable, FindFirstGivesTheLowerIndexOfEqualNamesAndMinusOneForNone)
{
    const CameraTable table
        = Table({CameraRecord::Group(u"x"), CameraRecord::Camera(u"same", u"a", u"", u"", u""),
            CameraRecord::Group(u"same"), CameraRecord::Camera(u"Same", u"b", u"", u"", u"")});
    // Equal names are allowed and a group and a camera share one name space, so the camera at 1
    // hides the group at 2. Case matters, which is why "Same" is found at 3.
    EXPECT_EQ(table.FindFirst(u"same"), 1);
    EXPECT_EQ(table.FindFirst(u"Same"), 3);
    EXPECT_EQ(table.FindFirst(u"x"), 0);
    EXPECT_EQ(table.FindFirst(u"same "), -1);
    EXPECT_EQ(table.FindFirst(u""), -1);
    EXPECT_EQ(CameraTable().FindFirst(u"x"), -1);
}

TEST(CameraTable, RemoveAtShiftsLaterRecordsDown)
{
    CameraTable table
        = Table({CameraRecord::Group(u"a"), CameraRecord::Group(u"b"), CameraRecord::Group(u"c")});
    table.RemoveAt(0);
    ASSERT_EQ(table.Count(), 2);
    EXPECT_EQ(table.At(0).Name(), u"b");
    EXPECT_EQ(table.At(1).Name(), u"c");
    // Index 1 now means "c", which stood at 2 before the first removal.
    table.RemoveAt(1);
    ASSERT_EQ(table.Count(), 1);
    EXPECT_EQ(table.At(0).Name(), u"b");
    EXPECT_EQ(table.FindFirst(u"c"), -1);
}

TEST(CameraTable, ReplaceOverwritesTheWholeRecord)
{
    CameraTable table = Table(
        {CameraRecord::Camera(u"cam", u"10.0.0.1", u"img.jpg", u"u", u"p"), CameraRecord::Group(u"g")});
    const CameraRecord group = CameraRecord::Group(u"renamed");
    table.Replace(0, group);
    // Comparing whole records also covers bytes the readers don't show, so nothing of the camera
    // may remain behind the shorter group name.
    EXPECT_TRUE(table.At(0) == group);
    EXPECT_EQ(table.At(0).Address(), u"");
    EXPECT_EQ(table.At(1).Name(), u"g");
}

} // namespace
} // namespace tovi
