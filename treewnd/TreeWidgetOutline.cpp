/*
 * Lets code written against OutlineTree walk and fill a CameraTreeWidget. An Item is the
 * QTreeWidgetItem's own address, with 0 for "no item", so no lookup table is kept and an Item
 * holds only while its widget item exists. Qt's null results turn into 0 through FromWidgetItem,
 * which is how walks end.
 */
#include "treewnd/TreeWidgetOutline.h"

#include <QString>

#include "platform/system/Utf16Text.h"
#include "treewnd/CameraTreeWidget.h"

namespace tovi {

TreeWidgetOutline::TreeWidgetOutline(CameraTreeWidget& tree)
    : m_tree(tree)
{
}

QTreeWidgetItem* TreeWidgetOutline::ToWidgetItem(Item item)
{
    return reinterpret_cast<QTreeWidgetItem*>(item);
}

OutlineTree::Item TreeWidgetOutline::FromWidgetItem(const QTreeWidgetItem* item)
{
    return reinterpret_cast<Item>(item);
}

OutlineTree::Item TreeWidgetOutline::FirstRoot() const
{
    return FromWidgetItem(m_tree.topLevelItem(0));
}

OutlineTree::Item TreeWidgetOutline::FirstChild(Item item) const
{
    if (item == 0)
        return 0;
    return FromWidgetItem(ToWidgetItem(item)->child(0));
}

OutlineTree::Item TreeWidgetOutline::NextSibling(Item item) const
{
    if (item == 0)
        return 0;
    const QTreeWidgetItem* widgetItem = ToWidgetItem(item);
    // Past the last sibling Qt returns null: of three siblings the last has row 2, and asking for
    // 3 gives 0.
    const int next = m_tree.Row(widgetItem) + 1;
    if (const QTreeWidgetItem* parent = widgetItem->parent())
        return FromWidgetItem(parent->child(next));
    return FromWidgetItem(m_tree.topLevelItem(next));
}

OutlineTree::Item TreeWidgetOutline::Parent(Item item) const
{
    if (item == 0)
        return 0;
    return FromWidgetItem(ToWidgetItem(item)->parent());
}

bool TreeWidgetOutline::HasChildren(Item item) const
{
    return item != 0 && ToWidgetItem(item)->childCount() > 0;
}

std::u16string TreeWidgetOutline::Text(Item item) const
{
    if (item == 0)
        return {};
    return ToWidgetItem(item)->text(0).toStdU16String();
}

OutlineTree::Item TreeWidgetOutline::Insert(
    std::u16string_view text, int image, int /*selectedImage*/, Item parent)
{
    // The new item goes after its existing siblings, so callers insert in display order; parent 0
    // makes it a root.
    QTreeWidgetItem* item = m_tree.NewItem(ToQString(text), image);
    if (parent == 0)
        m_tree.addTopLevelItem(item);
    else
        ToWidgetItem(parent)->addChild(item);
    return FromWidgetItem(item);
}

} // namespace tovi
