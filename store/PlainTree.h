/*
 * Declares an in-memory outline tree whose nodes refer to each other by number, so the links hold
 * when the vector grows and moves them.
 */
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/OutlineTree.h"

namespace tovi {

/// A tree in memory for the outline's tests and tools. Items are 1-based indexes.
class PlainTree final : public OutlineTree {
public:
    Item FirstRoot() const override;
    Item FirstChild(Item item) const override;
    Item NextSibling(Item item) const override;
    Item Parent(Item item) const override;
    bool HasChildren(Item item) const override;
    std::u16string Text(Item item) const override;
    Item Insert(std::u16string_view text, int image, int selectedImage, Item parent) override;

    // -1 when the item does not exist, as for SelectedImage.
    int Image(Item item) const;
    int SelectedImage(Item item) const;
    std::size_t Size() const { return m_nodes.size(); }
    bool Empty() const { return m_nodes.empty(); }
    /// Every item in pre-order.
    std::vector<Item> PreOrder() const;
    void Clear();

private:
    struct Node {
        std::u16string text;
        int image = 0;
        int selectedImage = 0;
        Item parent = 0;
        Item firstChild = 0;
        // Lets Insert add a last child without walking the sibling chain.
        Item lastChild = 0;
        Item nextSibling = 0;
    };
    // Null for 0 and for numbers above Size(). The pointer holds only until the next Insert or
    // Clear.
    const Node* Find(Item item) const;

    std::vector<Node> m_nodes;
    // Both ends of the top-level chain are 0 exactly when the tree is empty.
    Item m_firstRoot = 0;
    Item m_lastRoot = 0;
};

} // namespace tovi
