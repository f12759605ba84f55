/*
 * Resolves names against the camera table. The scans skip groups and return the first hit, so
 * their direction decides which of several cameras with equal names wins. The name index takes in
 * groups as well and is filled once, so changes made to the table afterwards do not show in it.
 */
#include "treewnd/CameraLookup.h"

#include <QString>

#include "platform/system/Utf16Text.h"

namespace tovi {

std::int32_t FirstCameraNamed(const CameraTable& table, std::u16string_view name)
{
    for (std::int32_t i = 0; i < table.Count(); ++i) {
        const CameraRecord& record = table.At(i);
        if (record.IsCamera() && record.NameEquals(name))
            return i;
    }
    return -1;
}

std::int32_t LastCameraNamed(const CameraTable& table, std::u16string_view name)
{
    for (std::int32_t i = table.Count() - 1; i >= 0; --i) {
        const CameraRecord& record = table.At(i);
        if (record.IsCamera() && record.NameEquals(name))
            return i;
    }
    return -1;
}

std::int32_t LastCameraNamedIgnoringCase(const CameraTable& table, std::u16string_view name)
{
    const QString wanted = ToQString(name);
    for (std::int32_t i = table.Count() - 1; i >= 0; --i) {
        const CameraRecord& record = table.At(i);
        if (record.IsCamera() && QString::compare(ToQString(record.Name()), wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

NameIndex::NameIndex(const CameraTable& table)
{
    m_links.reserve(static_cast<std::size_t>(table.Count()));
    for (std::int32_t i = 0; i < table.Count(); ++i) {
        const CameraRecord& record = table.At(i);
        NameLink& link = m_links[record.Name()];
        // The image is overwritten by each record while bold, once set, stays: a group followed by
        // a camera of the same name gives image 0 and bold.
        link.image = record.Kind();
        link.bold = link.bold || record.IsGroup();
    }
}

const NameLink* NameIndex::Find(const std::u16string& name) const
{
    const auto it = m_links.find(name);
    // The pointer leads into the map, so it must not outlive this index.
    return it == m_links.end() ? nullptr : &it->second;
}

} // namespace tovi
