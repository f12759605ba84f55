/*
 * Declares an adapter that presents the widget's items through the OutlineTree interface, with the
 * widget itself holding all the data.
 */
#pragma once

#include "store/OutlineTree.h"

class QTreeWidgetItem;

namespace tovi {

class CameraTreeWidget;

/// The outline reader and writer's view of the tree window's tree control.
class TreeWidgetOutline final : public OutlineTree {
public:
    explicit TreeWidgetOutline(CameraTreeWidget& tree);

    Item FirstRoot() const override;
    Item FirstChild(Item item) const override;
    Item NextSibling(Item item) const override;
    Item Parent(Item item) const override;
    bool HasChildren(Item item) const override;
    std::u16string Text(Item item) const override;
    Item Insert(std::u16string_view text, int image, int selectedImage, Item parent) override;

    // These two are inverses; null and 0 map to each other. The const of the pointer passed in is
    // lost on the way back.
    static QTreeWidgetItem* ToWidgetItem(Item item);
    static Item FromWidgetItem(const QTreeWidgetItem* item);

private:
    // Not owned; must outlive this object.
    CameraTreeWidget& m_tree;
};

} // namespace tovi
