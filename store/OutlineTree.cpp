/*
 * Finds depth and pre-order succession from the tree's links alone, with no stack or visited
 * marks.
 */
#include "store/OutlineTree.h"

namespace tovi {

int ItemDepth(const OutlineTree& tree, OutlineTree::Item item)
{
    int depth = 0;
    if (item == 0)
        return depth;
    for (OutlineTree::Item up = tree.Parent(item); up != 0; up = tree.Parent(up))
        ++depth;
    return depth;
}

OutlineTree::Item NextItem(const OutlineTree& tree, OutlineTree::Item item)
{
    if (item == 0)
        return 0;
    if (tree.HasChildren(item)) {
        if (const OutlineTree::Item child = tree.FirstChild(item))
            return child;
    }
    // Climbs until some level has a next sibling: with C under B under A, and D after A, C and B
    // have none and A gives D.
    for (OutlineTree::Item at = item; at != 0; at = tree.Parent(at)) {
        if (const OutlineTree::Item next = tree.NextSibling(at))
            return next;
    }
    return 0;
}

} // namespace tovi
