/*
 * Checks the text form of the item tree: one UTF-16LE line per item in pre-order, with leading
 * tabs for its depth and CR LF at the end. WriteOutline walks a PlainTree into such a file and
 * ReadOutline rebuilds the nesting from the tabs alone. Most tests compare trees through Shape,
 * while some also fix the exact bytes on disk. The reader accepts more than the writer produces,
 * such as other line ends, uneven indentation and a byte-order mark.
 */
#include "store/Outline.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "store/PlainTree.h"
#include "tests/support/store/StoreBytes.h"
#include "tests/support/store/TempDir.h"

namespace tovi {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::Utf16Le;
using test::WriteBytes;
using Item = OutlineTree::Item;

// The tree in pre-order as "depth:text" lines, which shows nesting, order and texts at once.
std::u16string Shape(const PlainTree& tree)
{
    std::u16string shape;
    for (const Item item : tree.PreOrder()) {
        // Adding the depth to u'0' gives a digit for depths 0 to 9 only, which is enough for the
        // small trees here.
        shape += static_cast<char16_t>(u'0' + ItemDepth(tree, item));
        shape += u':';
        shape += tree.Text(item);
        shape += u'|';
    }
    return shape;
}

PlainTree Read(const std::vector<std::uint8_t>& bytes)
{
    TempDir dir;
    WriteBytes(dir / "Tovi.tdb", bytes);
    PlainTree tree;
    ReadOutline(dir / "Tovi.tdb", tree);
    return tree;
}

TEST(OutlineTree, DepthAndPreOrderSuccessor)
{
    PlainTree tree;
    // Item 0 is no real item: as a parent it means the top level, and as a result of NextItem it
    // means the end of the walk.
    const Item a = tree.Insert(u"a", 1, 1, 0);
    const Item a1 = tree.Insert(u"a1", 1, 1, a);
    const Item a1x = tree.Insert(u"a1x", 0, 0, a1);
    const Item a2 = tree.Insert(u"a2", 0, 0, a);
    const Item b = tree.Insert(u"b", 0, 0, 0);

    EXPECT_EQ(ItemDepth(tree, 0), 0);
    EXPECT_EQ(ItemDepth(tree, a), 0);
    EXPECT_EQ(ItemDepth(tree, a1x), 2);
    EXPECT_EQ(NextItem(tree, a), a1);
    EXPECT_EQ(NextItem(tree, a1), a1x);
    EXPECT_EQ(NextItem(tree, a1x), a2); // up one level to the parent's next sibling
    EXPECT_EQ(NextItem(tree, a2), b);   // up again
    EXPECT_EQ(NextItem(tree, b), 0u);
    EXPECT_EQ(NextItem(tree, 0), 0u);
    EXPECT_EQ(tree.Parent(0), 0u);
}

TEST(Outline, WritesDepthTabsTextAndCrLfPerItem)
{
    TempDir dir;
    PlainTree tree;
    const Item group = tree.Insert(u"Группа", 1, 1, 0);
    const Item inner = tree.Insert(u"Вложенная", 1, 1, group);
    tree.Insert(u"Кам", 0, 0, inner);
    tree.Insert(u"Cam2", 0, 0, group);
    tree.Insert(u"Top", 0, 0, 0);
    ASSERT_FALSE(WriteOutline(dir / "Tovi.tdb", tree));

    EXPECT_EQ(ReadBytes(dir / "Tovi.tdb"), Utf16Le(u"Группа\r\n\tВложенная\r\n\t\tКам\r\n\tCam2\r\nTop\r\n"));

    PlainTree again;
    ReadOutline(dir / "Tovi.tdb", again);
    EXPECT_EQ(Shape(again), u"0:Группа|1:Вложенная|2:Кам|1:Cam2|0:Top|");
    // The items were inserted with other image values, but a line carries only depth and text, so
    // both come back as 0.
    for (const Item item : again.PreOrder()) {
        EXPECT_EQ(again.Image(item), 0);
        EXPECT_EQ(again.SelectedImage(item), 0);
    }
}

TEST(Outline, AnItemWhoseTextStartsWithATabComesBackOneLevelDeeperWithoutIt)
{
    TempDir dir;
    PlainTree tree;
    const Item group = tree.Insert(u"g", 1, 1, 0);
    // The text's own tab can't be told from the depth tab. The line gets two tabs, the reader
    // allows only one level below "g", and the item ends up at depth 1 with both tabs gone.
    tree.Insert(u"\tcam", 0, 0, group);
    ASSERT_FALSE(WriteOutline(dir / "Tovi.tdb", tree));
    EXPECT_EQ(ReadBytes(dir / "Tovi.tdb"), Utf16Le(u"g\r\n\t\tcam\r\n"));

    PlainTree again;
    ReadOutline(dir / "Tovi.tdb", again);
    EXPECT_EQ(Shape(again), u"0:g|1:cam|");
}

// Texts of every kind the writer can put on a line (leading tabs, CR and LF are line syntax).
class OutlineRoundTrip : public testing::TestWithParam<std::u16string> { };

TEST_P(OutlineRoundTrip, EveryTextComesBackWhereverItStands)
{
    const std::u16string& text = GetParam();
    // The text as the first item (where a reader looks for a byte-order mark), as a nested item
    // and as a later top-level item.
    PlainTree tree;
    const Item first = tree.Insert(text, 1, 1, 0);
    tree.Insert(text, 0, 0, first);
    tree.Insert(u"b", 0, 0, 0);
    tree.Insert(text, 0, 0, 0);
    TempDir dir;
    ASSERT_FALSE(WriteOutline(dir / "Tovi.tdb", tree));

    PlainTree again;
    ReadOutline(dir / "Tovi.tdb", again);
    EXPECT_EQ(Shape(again), Shape(tree));
}

// The cases include a mark alone, doubled, byte-swapped and at the end of a text. The single
// 0xD800 is half a surrogate pair, so it survives only if units are copied without a check for
// valid UTF-16.
INSTANTIATE_TEST_SUITE_P(Texts, OutlineRoundTrip,
    testing::Values(std::u16string(u"\uFEFF"), std::u16string(u"\uFEFFКамера"),
        std::u16string(u"\uFEFF\uFEFF"), std::u16string(u"\uFFFEx"), std::u16string(u"x\uFEFF"),
        std::u16string(u""), std::u16string(u" a b "), std::u16string(u"a\tb"), std::u16string(u"\U0001F4F7"),
        std::u16string(1, u'\xD800'), std::u16string(u"Двор-21-символ-ровно!")));

TEST(Outline, AFirstTextStartingWithU_FEFFShiftsEveryLineByOneTabInstead)
{
    TempDir dir;
    PlainTree tree;
    // As the very first unit of the file, U+FEFF would be skipped as a byte-order mark and lost
    // from the text. A tab in front prevents that, and since the first line's tabs are the base,
    // the depths 0, 1 and 0 are written as 1, 2 and 1 tabs.
    const Item group = tree.Insert(u"\uFEFFg", 1, 1, 0);
    tree.Insert(u"c", 0, 0, group);
    tree.Insert(u"\uFEFFd", 0, 0, 0);
    ASSERT_FALSE(WriteOutline(dir / "Tovi.tdb", tree));
    // No mark at the start; the base depth of one tab is what every reader subtracts.
    EXPECT_EQ(ReadBytes(dir / "Tovi.tdb"), Utf16Le(u"\t\uFEFFg\r\n\t\tc\r\n\t\uFEFFd\r\n"));
}

TEST(Outline, EmptyTreeIsAZeroByteFileAndBack)
{
    TempDir dir;
    PlainTree tree;
    ASSERT_FALSE(WriteOutline(dir / "Tovi.tdb", tree));
    EXPECT_EQ(std::filesystem::file_size(dir / "Tovi.tdb"), 0u);
    ReadOutline(dir / "Tovi.tdb", tree);
    EXPECT_TRUE(tree.Empty());
}

TEST(Outline, MissingFileLeavesTheTreeEmpty)
{
    TempDir dir;
    PlainTree tree;
    ReadOutline(dir / "Tovi.tdb", tree);
    EXPECT_TRUE(tree.Empty());
}

struct ReadCase {
    // The label also becomes part of the test's name, so it must be unique and hold only letters,
    // digits and underscores.
    const char* label;
    std::u16string text;
    std::u16string shape;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// ReadCase.
void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.label;
}

class OutlineRead : public testing::TestWithParam<ReadCase> { };

TEST_P(OutlineRead, PlacesEachLineAsTheIndentationRulesSay)
{
    EXPECT_EQ(Shape(Read(Utf16Le(GetParam().text))), GetParam().shape);
}

// A line's depth is its tab count less that of the first line, held between 0 and one more than
// the depth of the item before. In FewerTabsThanTheFirstLine the base is 2, so "c" with no tab and
// "d" with one give -2 and -1 and both land at 0. An empty line is an item too and can be a
// parent, as EmptyLineInside shows, but the final line end starts no further item.
INSTANTIATE_TEST_SUITE_P(Rules, OutlineRead,
    testing::Values(ReadCase{"Regular", u"g\r\n\tg2\r\n\t\tc\r\nd\r\n", u"0:g|1:g2|2:c|0:d|"},
        ReadCase{"TwoExtraBaseTabs", u"\t\tg\r\n\t\t\tg2\r\n\t\t\t\tc\r\n\t\td\r\n", u"0:g|1:g2|2:c|0:d|"},
        ReadCase{"ThreeTabJumpGoesOneLevel", u"a\r\n\t\t\tb\r\n\tc\r\n", u"0:a|1:b|1:c|"},
        ReadCase{
            "JumpThenBackToAnAncestor", u"a\r\n\tb\r\n\t\t\t\tc\r\n\t\td\r\ne\r\n", u"0:a|1:b|2:c|2:d|0:e|"},
        ReadCase{"FewerTabsThanTheFirstLine", u"\t\ta\r\n\t\t\tb\r\nc\r\n\td\r\n", u"0:a|1:b|0:c|0:d|"},
        ReadCase{"EmptyLineInside", u"a\r\n\tb\r\n\r\n\tc\r\n", u"0:a|1:b|0:|1:c|"},
        ReadCase{"TabInsideTextStays", u"a\tb\r\n", u"0:a\tb|"},
        ReadCase{"TwoSameTexts", u"x\r\nx\r\n\tx\r\n", u"0:x|0:x|1:x|"},
        ReadCase{"LastLineWithoutCrLf", u"a\r\n\tb", u"0:a|1:b|"},
        ReadCase{"LoneLf", u"a\n\tb\nc\n", u"0:a|1:b|0:c|"},
        ReadCase{"LoneCr", u"a\r\tb\rc", u"0:a|1:b|0:c|"},
        ReadCase{"CrBeforeCrLfIsTwoLineEnds", u"a\r\r\nb\r\n", u"0:a|0:|0:b|"},
        ReadCase{"ByteOrderMarkSkipped", u"\uFEFFa\r\n\tb\r\n", u"0:a|1:b|"},
        ReadCase{"OnlyTabsLine", u"a\r\n\t\r\n", u"0:a|1:|"}, ReadCase{"OnlyCrLf", u"\r\n", u"0:|"}),
    [](const auto& param) { return std::string(param.param.label); });

TEST(Outline, AnOddLastByteIsIgnored)
{
    // Five units make ten bytes, and the eleventh can't form a unit, so it must not alter "b" or
    // add an item.
    std::vector<std::uint8_t> bytes = Utf16Le(u"a\r\n\tb");
    bytes.push_back('c');
    EXPECT_EQ(Shape(Read(bytes)), u"0:a|1:b|");
}

TEST(Outline, AByteOrderMarkAloneIsAnEmptyTree)
{
    // Once the mark is skipped no line is left, unlike a lone CR LF, which gives one item with an
    // empty text.
    EXPECT_TRUE(Read(Utf16Le(u"\uFEFF")).Empty());
}

} // namespace
} // namespace tovi
