/*
 * Moves settings, camera and template records between files and memory. Reads take the raw bytes
 * first and then lay them over a record or cut them into fixed-size pieces; writes build the whole
 * content before handing it to the atomic writer. The settings and camera files hold passwords, so
 * both are written with owner-only access. An unreadable camera or template file looks like an
 * empty one to the caller, while the settings read reports it.
 */
#include "store/StoreFiles.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "store/AtomicFile.h"
#include "store/FileRead.h"

namespace tovi {

namespace {

// Each read that returns bytes yields a record, so a short final piece counts (zero-filled).
template <typename Record, typename Sink>
void ForEachRecord(std::span<const std::uint8_t> bytes, Sink&& sink)
{
    // 900 bytes of 420-byte records give pieces at 0, 420 and 840, the last only 60 long; without
    // the min, subspan would reach past the end.
    for (std::size_t at = 0; at < bytes.size(); at += Record::Size)
        sink(Record::FromBytes(bytes.subspan(at, std::min(Record::Size, bytes.size() - at))));
}

} // namespace

bool ReadSettingsFile(const std::filesystem::path& file, SettingsRecord& record)
{
    // Bytes past the record's size are not loaded. An empty file still counts as read and changes
    // nothing.
    const auto bytes = ReadFileBytes(file, SettingsRecord::Size);
    if (!bytes)
        return false;
    record.Overlay(*bytes);
    return true;
}

std::error_code WriteSettingsFile(const std::filesystem::path& file, const SettingsRecord& record)
{
    return WriteFileAtomically(file, record.Bytes(), {.access = FileAccess::OwnerOnly});
}

void ReadCameraFile(const std::filesystem::path& file, CameraTable& table)
{
    const auto bytes = ReadFileBytes(file);
    if (!bytes)
        return;
    // Rounds up so that a short last piece has a place: (900 + 419) / 420 is 3. Count() is added
    // because the new records join those already there.
    table.Reserve(table.Count()
        + static_cast<std::int32_t>((bytes->size() + CameraRecord::Size - 1) / CameraRecord::Size));
    ForEachRecord<CameraRecord>(*bytes, [&](const CameraRecord& record) { table.Append(record); });
}

std::vector<std::uint8_t> CameraFileBytes(const CameraTable& table)
{
    std::vector<std::uint8_t> content;
    content.reserve(static_cast<std::size_t>(table.Count()) * CameraRecord::Size);
    for (std::int32_t i = 0; i < table.Count(); ++i) {
        // At returns a reference, so this view points into the table and not into a temporary.
        const auto record = table.At(i).Bytes();
        content.insert(content.end(), record.begin(), record.end());
    }
    return content;
}

std::error_code WriteCameraFile(const std::filesystem::path& file, const CameraTable& table)
{
    return WriteFileAtomically(file, CameraFileBytes(table), {.access = FileAccess::OwnerOnly});
}

std::vector<TemplateEntry> ReadTemplateFile(const std::filesystem::path& folder)
{
    std::vector<TemplateEntry> entries;
    const auto bytes = ReadFileBytes(folder / TemplateFileName);
    if (!bytes)
        return entries;
    ForEachRecord<TemplateRecord>(
        *bytes, [&](const TemplateRecord& record) { entries.push_back(record.Entry()); });
    return entries;
}

void RemoveStoreLeftovers(const std::filesystem::path& folder)
{
    // The template file is left out because it is only read here.
    for (const char* name : {CameraFileName, SettingsFileName, OutlineFileName})
        RemoveAtomicLeftovers(folder / name);
}

} // namespace tovi
