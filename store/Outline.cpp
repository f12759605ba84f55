#include "store/Outline.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/AtomicFile.h"
#include "store/FileRead.h"

namespace tovi {

namespace {

constexpr char16_t Tab = u'\t';
constexpr char16_t Cr = u'\r';
constexpr char16_t Lf = u'\n';
constexpr char16_t ByteOrderMark = 0xFEFF;

std::u16string DecodeUtf16Le(const std::vector<std::uint8_t>& bytes)
{
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) // an odd last byte is no unit
        units.push_back(static_cast<char16_t>(bytes[at] | (bytes[at + 1] << 8)));
    if (!units.empty() && units.front() == ByteOrderMark)
        units.erase(0, 1);
    return units;
}

// Lines end at CR LF, lone CR or lone LF; the empty rest after the last line end is no line.
std::vector<std::u16string_view> SplitLines(std::u16string_view units)
{
    std::vector<std::u16string_view> lines;
    std::size_t start = 0;
    for (std::size_t at = 0; at < units.size(); ++at) {
        const char16_t unit = units[at];
        if (unit != Cr && unit != Lf)
            continue;
        lines.push_back(units.substr(start, at - start));
        if (unit == Cr && at + 1 < units.size() && units[at + 1] == Lf)
            ++at;
        start = at + 1;
    }
    if (start < units.size())
        lines.push_back(units.substr(start));
    return lines;
}

std::size_t LeadingTabs(std::u16string_view line)
{
    const std::size_t text = line.find_first_not_of(Tab);
    return text == std::u16string_view::npos ? line.size() : text;
}

void AppendUnit(std::vector<std::uint8_t>& out, char16_t unit)
{
    out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    out.push_back(static_cast<std::uint8_t>(unit >> 8));
}

} // namespace

void ReadOutline(const std::filesystem::path& file, OutlineTree& tree)
{
    const auto bytes = ReadFileBytes(file);
    if (!bytes)
        return;
    const std::u16string units = DecodeUtf16Le(*bytes);
    const std::vector<std::u16string_view> lines = SplitLines(units);
    if (lines.empty())
        return;

    const auto base = static_cast<std::int64_t>(LeadingTabs(lines.front()));
    OutlineTree::Item previous = 0;
    std::int64_t depth = 0; // ItemDepth of previous, kept as items are placed
    for (const std::u16string_view line : lines) {
        const std::size_t tabs = LeadingTabs(line);
        const std::int64_t relative = static_cast<std::int64_t>(tabs) - base;

        // Deeper than one level below the previous item still goes only one level below it.
        OutlineTree::Item parent = previous;
        std::int64_t parentDepth = depth;
        if (relative <= depth) {
            for (std::int64_t steps = depth - relative + 1; steps > 0 && parent != 0; --steps) {
                parent = tree.Parent(parent);
                --parentDepth;
            }
        }
        previous = tree.Insert(line.substr(tabs), 0, 0, parent);
        depth = previous != 0 && parent != 0 ? parentDepth + 1 : 0;
    }
}

std::vector<std::uint8_t> OutlineBytes(const OutlineTree& tree)
{
    // A first text that starts with U+FEFF would be taken for a byte-order mark and lose that
    // character. Then every line carries one tab more: readers count depth from the first
    // line's tabs, so the tree reads back the same, and the file starts with a tab, never a mark.
    const OutlineTree::Item first = tree.FirstRoot();
    const int baseTabs = first != 0 && tree.Text(first).starts_with(ByteOrderMark) ? 1 : 0;
    std::vector<std::uint8_t> content;
    for (OutlineTree::Item item = first; item != 0; item = NextItem(tree, item)) {
        for (int tab = baseTabs + ItemDepth(tree, item); tab > 0; --tab)
            AppendUnit(content, Tab);
        for (const char16_t unit : tree.Text(item))
            AppendUnit(content, unit);
        AppendUnit(content, Cr);
        AppendUnit(content, Lf);
    }
    return content;
}

std::error_code WriteOutline(const std::filesystem::path& file, const OutlineTree& tree)
{
    return WriteFileAtomically(file, OutlineBytes(tree));
}

} // namespace tovi
