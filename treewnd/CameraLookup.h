#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "store/CameraTable.h"

namespace tovi {

/// Index of the first camera record (kind 0) whose name equals name exactly; -1 when none.
std::int32_t FirstCameraNamed(const CameraTable& table, std::u16string_view name);
/// Index of the last camera record whose name equals name exactly; -1 when none.
std::int32_t LastCameraNamed(const CameraTable& table, std::u16string_view name);
/// Index of the last camera record whose name equals name ignoring letter case; -1 when none.
std::int32_t LastCameraNamedIgnoringCase(const CameraTable& table, std::u16string_view name);

/// What the records of one name give their tree item.
struct NameLink {
    std::int32_t image = 0; // the kind of the last record of the name, in table order
    bool bold = false;      // any record of the name is a group
};

/// Every name of the table with its link, built in one pass so that linking n items to m
/// records costs n + m lookups instead of n * m comparisons.
class NameIndex final {
public:
    explicit NameIndex(const CameraTable& table);

    /// The link of name, or nullptr when no record bears it.
    const NameLink* Find(const std::u16string& name) const;

private:
    std::unordered_map<std::u16string, NameLink> m_links;
};

} // namespace tovi
