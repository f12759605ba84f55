// The tree control seen as an outline: the file written from it and read back into it.
#include "treewnd/TreeWidgetOutline.h"

#include <string>
#include <vector>

#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include "res/Pictures.h"
#include "store/Outline.h"
#include "tests/support/store/TempDir.h"
#include "treewnd/CameraTreeWidget.h"

namespace tovi {
namespace {

// "depth:text" per item in pre-order, walked through the adapter's own operations.
std::vector<std::string> Shape(const OutlineTree& tree)
{
    std::vector<std::string> shape;
    // Item 0 means "none" and ends the walk. The nested tree in the first test gives "0:Офис",
    // "1:Этаж", "2:Вход", "1:Склад", "0:Двор".
    for (OutlineTree::Item item = tree.FirstRoot(); item != 0; item = NextItem(tree, item)) {
        shape.push_back(std::to_string(ItemDepth(tree, item)) + ":"
            + QString::fromStdU16String(tree.Text(item)).toStdString());
    }
    return shape;
}

std::vector<std::uint8_t> Utf16Bytes(std::u16string_view text)
{
    std::vector<std::uint8_t> bytes;
    for (const char16_t unit : text) {
        // The low byte goes first, as in the outline file: U+041E becomes 1E 04.
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return bytes;
}

TEST(TreeWidgetOutline, WritesAndReadsBackNestingOrderAndTexts)
{
    CameraTreeWidget widget;
    TreeWidgetOutline tree(widget);
    // The last argument is the parent, with 0 for the top level. The returned handle is what later
    // calls pass as parent.
    const auto office = tree.Insert(u"Офис", 1, 1, 0);
    const auto floor = tree.Insert(u"Этаж", 1, 1, office);
    tree.Insert(u"Вход", 0, 0, floor);
    tree.Insert(u"Склад", 0, 0, office);
    tree.Insert(u"Двор", 0, 0, 0);

    EXPECT_EQ(tree.Parent(floor), office);
    EXPECT_EQ(tree.Parent(office), 0u);
    // Asking for the parent of "none" gives "none" again and must not fail.
    EXPECT_EQ(tree.Parent(0), 0u);
    EXPECT_TRUE(tree.HasChildren(office));
    EXPECT_FALSE(tree.HasChildren(tree.NextSibling(office)));

    test::TempDir dir;
    ASSERT_FALSE(WriteOutline(dir / "Tovi.tdb", tree));
    // Depth is written as leading tabs: "Вход" lies two levels down and gets two. Each line, the
    // last included, ends in CR LF.
    EXPECT_EQ(
        test::ReadBytes(dir / "Tovi.tdb"), Utf16Bytes(u"Офис\r\n\tЭтаж\r\n\t\tВход\r\n\tСклад\r\nДвор\r\n"));

    CameraTreeWidget readWidget;
    TreeWidgetOutline readTree(readWidget);
    ReadOutline(dir / "Tovi.tdb", readTree);
    EXPECT_EQ(Shape(readTree), Shape(tree));
    // The file carries only texts and nesting. "Офис" went in with image 1 and comes back with 0,
    // because nothing in the outline marks it as a group.
    for (QTreeWidgetItemIterator it(&readWidget); *it; ++it) {
        EXPECT_EQ(CameraTreeWidget::Image(*it), 0) << "items are read in with the camera icon";
        EXPECT_FALSE(CameraTreeWidget::IsBold(*it));
        EXPECT_FALSE((*it)->isExpanded());
    }
}

TEST(TreeWidgetOutline, EmptyTreeGivesEmptyFileAndBack)
{
    CameraTreeWidget widget;
    TreeWidgetOutline tree(widget);
    test::TempDir dir;
    ASSERT_FALSE(WriteOutline(dir / "Tovi.tdb", tree));
    EXPECT_TRUE(test::ReadBytes(dir / "Tovi.tdb").empty());
    // Reading the empty file into a tree must not create an item with an empty text.
    ReadOutline(dir / "Tovi.tdb", tree);
    EXPECT_EQ(widget.topLevelItemCount(), 0);
    EXPECT_EQ(tree.FirstRoot(), 0u);
}

TEST(TreeWidgetOutline, SiblingWalkFollowsEditsOfTheTree)
{
    // The row the model remembers must not go stale when items are removed or inserted.
    CameraTreeWidget widget;
    TreeWidgetOutline tree(widget);
    std::vector<OutlineTree::Item> items;
    for (int i = 0; i < 6; ++i)
        items.push_back(tree.Insert(QString::number(i).toStdU16String(), 0, 0, 0));
    // This first call lets the model remember a row, which the edits below then make outdated.
    EXPECT_EQ(tree.NextSibling(items[2]), items[3]);
    // Deleting an item also takes it out of its widget, so items[4] moves up from row 4 to row 3.
    delete TreeWidgetOutline::ToWidgetItem(items[3]);
    EXPECT_EQ(tree.NextSibling(items[2]), items[4]);
    // Inserting at the front moves the others down by one: items[4] goes from row 3 to 4 and
    // items[5] from 4 to 5.
    widget.insertTopLevelItem(0, widget.NewItem(QStringLiteral("new"), 0));
    EXPECT_EQ(tree.NextSibling(items[4]), items[5]);
    EXPECT_EQ(tree.NextSibling(items[5]), 0u);
    EXPECT_EQ(Shape(tree), (std::vector<std::string>{"0:new", "0:0", "0:1", "0:2", "0:4", "0:5"}));
}

TEST(CameraTreeWidget, ImageIndexChoosesIconAndBoldIsTheFontWeight)
{
    CameraTreeWidget widget;
    widget.SetImageList({ToviIcon(kIconCamera), ToviIcon(kIconCameras)});
    QTreeWidgetItem* camera = widget.NewItem(QStringLiteral("c"), 0);
    QTreeWidgetItem* group = widget.NewItem(QStringLiteral("g"), 1);
    // Index 5 lies outside the list of two icons. The item shows no icon but keeps its index,
    // which Image still reports.
    QTreeWidgetItem* other = widget.NewItem(QStringLiteral("x"), 5);
    widget.addTopLevelItems({camera, group, other});
    EXPECT_FALSE(camera->icon(0).isNull());
    EXPECT_FALSE(group->icon(0).isNull());
    EXPECT_NE(camera->icon(0).cacheKey(), group->icon(0).cacheKey());
    EXPECT_TRUE(other->icon(0).isNull());
    EXPECT_EQ(CameraTreeWidget::Image(other), 5);
    CameraTreeWidget::SetBold(group, true);
    EXPECT_TRUE(CameraTreeWidget::IsBold(group));
    EXPECT_FALSE(CameraTreeWidget::IsBold(camera));
}

} // namespace
} // namespace tovi
