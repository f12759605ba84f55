/*
 * Keeps camera and group records in one vector, where a record's position serves as its handle.
 * Append gives out the next index and RemoveAt shifts the later ones, so an index held across a
 * removal may name another record or none.
 */
#include "store/CameraTable.h"

#include <cassert>

namespace tovi {

std::int32_t CameraTable::Count() const
{
    return static_cast<std::int32_t>(m_records.size());
}

const CameraRecord& CameraTable::At(std::int32_t index) const
{
    assert(index >= 0 && index < Count());
    // Where NDEBUG drops the assert, at() still throws std::out_of_range; -1 turns into a huge
    // size_t and is caught too.
    return m_records.at(static_cast<std::size_t>(index));
}

std::int32_t CameraTable::Append(const CameraRecord& record)
{
    m_records.push_back(record);
    return Count() - 1;
}

void CameraTable::Replace(std::int32_t index, const CameraRecord& record)
{
    assert(index >= 0 && index < Count());
    // Keeps a bad index from writing outside the vector in builds without asserts; the call then
    // changes nothing.
    if (index < 0 || index >= Count())
        return;
    m_records[static_cast<std::size_t>(index)] = record;
}

void CameraTable::RemoveAt(std::int32_t index)
{
    assert(index >= 0 && index < Count());
    if (index < 0 || index >= Count())
        return;
    m_records.erase(m_records.begin() + index);
}

std::int32_t CameraTable::FindFirst(std::u16string_view name) const
{
    for (std::int32_t i = 0; i < Count(); ++i) {
        if (m_records[static_cast<std::size_t>(i)].NameEquals(name))
            return i;
    }
    return -1;
}

void CameraTable::Reserve(std::int32_t count)
{
    if (count > 0)
        m_records.reserve(static_cast<std::size_t>(count));
}

} // namespace tovi
