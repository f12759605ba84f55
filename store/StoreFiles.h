#pragma once

#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

#include "store/CameraTable.h"
#include "store/SettingsRecord.h"
#include "store/TemplateRecord.h"

namespace tovi {

inline constexpr const char* CameraFileName = "Tovi.cdb";
inline constexpr const char* SettingsFileName = "Tovi.pdb";
inline constexpr const char* OutlineFileName = "Tovi.tdb";
inline constexpr const char* TemplateFileName = "Tovi.PAT";

/// Fills record from the start of the file (up to 140 bytes; bytes the file lacks keep the
/// record's values). Returns true when the file could be opened and read; false leaves the record
/// as it was.
bool ReadSettingsFile(const std::filesystem::path& file, SettingsRecord& record);
/// Replaces the file with the record's 140 bytes. A failure leaves the old file whole; the caller
/// reports it.
std::error_code WriteSettingsFile(const std::filesystem::path& file, const SettingsRecord& record);

/// Appends the file's 420-byte records in file order; a missing file appends nothing. A final
/// piece shorter than a record becomes a record whose missing bytes are zero.
void ReadCameraFile(const std::filesystem::path& file, CameraTable& table);
/// Replaces the file with the table's records, whole, in table order. A failure leaves the old
/// file whole.
std::error_code WriteCameraFile(const std::filesystem::path& file, const CameraTable& table);
/// The camera file's content for table: every record whole, in table order.
std::vector<std::uint8_t> CameraFileBytes(const CameraTable& table);

/// Removes what interrupted writes of the camera, settings and outline files left in folder
/// (their hidden temporary files), and nothing else.
void RemoveStoreLeftovers(const std::filesystem::path& folder);

/// The templates of folder / "Tovi.PAT" in file order; empty when the file cannot be read.
std::vector<TemplateEntry> ReadTemplateFile(const std::filesystem::path& folder);

} // namespace tovi
