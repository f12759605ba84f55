#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "store/CameraRecord.h"

namespace tovi {

/// Every camera and group of the program, in the order they were appended (the order the user
/// sees in lists and the one that decides which of several equal names is found).
class CameraTable {
public:
    std::int32_t Count() const;
    /// index must be in 0 .. Count() - 1.
    const CameraRecord& At(std::int32_t index) const;
    /// Returns the index of the new record (the former Count()).
    std::int32_t Append(const CameraRecord& record);
    void Replace(std::int32_t index, const CameraRecord& record);
    /// Later records move down one place.
    void RemoveAt(std::int32_t index);
    /// The first record in table order whose name equals name (groups and cameras alike), or -1.
    std::int32_t FindFirst(std::u16string_view name) const;

    void Clear() { m_records.clear(); }
    void Reserve(std::int32_t count);

private:
    std::vector<CameraRecord> m_records;
};

} // namespace tovi
