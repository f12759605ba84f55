#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tovi {

/// The tree operations the outline file needs; the tree window's view and PlainTree provide them.
class OutlineTree {
public:
    using Item = std::uintptr_t; // 0 means none

    virtual ~OutlineTree() = default;

    virtual Item FirstRoot() const = 0;
    virtual Item FirstChild(Item item) const = 0;
    virtual Item NextSibling(Item item) const = 0;
    /// 0 for a top-level item and for 0.
    virtual Item Parent(Item item) const = 0;
    virtual bool HasChildren(Item item) const = 0;
    virtual std::u16string Text(Item item) const = 0;
    /// Adds the item as the last child of parent (parent 0: the last top-level item).
    virtual Item Insert(std::u16string_view text, int image, int selectedImage, Item parent) = 0;
};

/// Parent steps from item until there is none; 0 for a top-level item and for 0.
int ItemDepth(const OutlineTree& tree, OutlineTree::Item item);
/// The pre-order successor of item, or 0 after the last one.
OutlineTree::Item NextItem(const OutlineTree& tree, OutlineTree::Item item);

} // namespace tovi
