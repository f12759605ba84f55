// The outline file: any bytes read as a well-formed tree, and the tree written and read again is
// the same tree.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "store/Outline.h"
#include "store/PlainTree.h"
#include "store/StoreFiles.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/store/TempDir.h"

using namespace tovi;

namespace {

// Every item in pre-order as (depth, text).
std::vector<std::pair<int, std::u16string>> Shape(const PlainTree& tree)
{
    std::vector<std::pair<int, std::u16string>> shape;
    // Item 0 ends the walk, so a tree whose first root is 0 gives an empty shape.
    for (OutlineTree::Item item = tree.FirstRoot(); item != 0; item = NextItem(tree, item))
        shape.emplace_back(ItemDepth(tree, item), tree.Text(item));
    return shape;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto file = fuzz::WriteInput(OutlineFileName, std::span(data, size));
    PlainTree tree;
    ReadOutline(file, tree);

    const auto shape = Shape(tree);
    fuzz::Check(shape.size() == tree.Size(), "pre-order visits every item once");
    // Starting at -1 allows the first item no depth above 0.
    int previousDepth = -1;
    for (const auto& [depth, text] : shape) {
        // After an item at depth 2 the next may be at 3 or shallower; at 4 it would have no
        // parent.
        fuzz::Check(depth <= previousDepth + 1, "an item goes at most one level below the one before");
        fuzz::Check(text.find_first_of(u"\r\n") == std::u16string::npos, "a text holds no line end");
        fuzz::Check(text.empty() || text.front() != u'\t', "a text's leading tabs are its depth");
        previousDepth = depth;
    }
    // Shape leaves the icons out, so they need a check of their own.
    for (const OutlineTree::Item item : tree.PreOrder())
        fuzz::Check(
            tree.Image(item) == 0 && tree.SelectedImage(item) == 0, "items read in show the camera icon");

    const auto copy = fuzz::Folder() / "Copy.tdb";
    // The writer's result converts to true on failure, hence the negation.
    fuzz::Check(!WriteOutline(copy, tree), "the tree is written");
    const std::vector<std::uint8_t> written = test::ReadBytes(copy);
    fuzz::Check(written == OutlineBytes(tree), "the written file holds the tree");
    PlainTree again;
    ReadOutline(copy, again);
    // Depths and texts in pre-order fix the structure of a tree, so equal lists mean equal trees
    // even if the item values differ. The input's own bytes are not compared, only what was read
    // from them.
    fuzz::Check(Shape(again) == shape, "the written file reads back as the same tree");
    return 0;
}
