/*
 * Stores the tree as a flat vector of nodes linked by item numbers, which leaves 0 free to mean
 * none. Nodes are only added at the end or cleared together, so a number stays valid until Clear.
 * Lookups by item go through Find and answer 0, -1 or empty text for an unknown one.
 */
#include "store/PlainTree.h"

namespace tovi {

const PlainTree::Node* PlainTree::Find(Item item) const
{
    if (item == 0 || item > m_nodes.size())
        return nullptr;
    return &m_nodes[item - 1];
}

OutlineTree::Item PlainTree::FirstRoot() const
{
    return m_firstRoot;
}

OutlineTree::Item PlainTree::FirstChild(Item item) const
{
    const Node* node = Find(item);
    return node ? node->firstChild : 0;
}

OutlineTree::Item PlainTree::NextSibling(Item item) const
{
    const Node* node = Find(item);
    return node ? node->nextSibling : 0;
}

OutlineTree::Item PlainTree::Parent(Item item) const
{
    const Node* node = Find(item);
    return node ? node->parent : 0;
}

bool PlainTree::HasChildren(Item item) const
{
    return FirstChild(item) != 0;
}

std::u16string PlainTree::Text(Item item) const
{
    const Node* node = Find(item);
    return node ? node->text : std::u16string();
}

int PlainTree::Image(Item item) const
{
    const Node* node = Find(item);
    return node ? node->image : -1;
}

int PlainTree::SelectedImage(Item item) const
{
    const Node* node = Find(item);
    return node ? node->selectedImage : -1;
}

OutlineTree::Item PlainTree::Insert(std::u16string_view text, int image, int selectedImage, Item parent)
{
    // An unknown parent is refused before anything is added, so the tree stays as it was.
    if (parent != 0 && !Find(parent))
        return 0;
    m_nodes.push_back(Node{std::u16string(text), image, selectedImage, parent, 0, 0, 0});
    const Item item = m_nodes.size();
    // Taken only after push_back, which may move the nodes and would leave earlier references
    // dangling. With item 1 as parent, adding 2 and then 3 sets its firstChild to 2, its lastChild
    // to 3 and item 2's nextSibling to 3.
    Item& first = parent ? m_nodes[parent - 1].firstChild : m_firstRoot;
    Item& last = parent ? m_nodes[parent - 1].lastChild : m_lastRoot;
    if (last != 0)
        m_nodes[last - 1].nextSibling = item;
    else
        first = item;
    last = item;
    return item;
}

std::vector<OutlineTree::Item> PlainTree::PreOrder() const
{
    std::vector<Item> items;
    // Insert links each node to a root chain or an existing parent, so the walk reaches them all
    // and this size is exact.
    items.reserve(m_nodes.size());
    for (Item item = FirstRoot(); item != 0; item = NextItem(*this, item))
        items.push_back(item);
    return items;
}

void PlainTree::Clear()
{
    // Numbering starts again at 1, so an item kept from before may name a new node.
    m_nodes.clear();
    m_firstRoot = 0;
    m_lastRoot = 0;
}

} // namespace tovi
