/*
 * Writes the sample template file as bare records with no header or count. Each model takes two
 * 64-byte fields, name then path, so the four models make 512 bytes.
 */
#include "tools/tovi-gallery/SampleFolder.h"

#include <fstream>
#include <string>
#include <vector>

namespace tovi::gallery {

namespace {

// One 64-byte UTF-16LE field, NUL-padded, as the template file holds it.
void AppendField(std::vector<char>& bytes, const std::u16string& text)
{
    // Text beyond 32 units is cut, and exactly 32 leaves no NUL. The longest path here has 31.
    for (std::size_t i = 0; i < 32; ++i) {
        const char16_t unit = i < text.size() ? text[i] : u'\0';
        // Low byte first whatever the host's byte order: U+041A becomes 1A 04.
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
}

} // namespace

bool WriteSampleFolder(const std::filesystem::path& folder)
{
    const std::vector<std::pair<std::u16string, std::u16string>> models{
        {u"Axis 2100", u"axis-cgi/jpg/image.cgi"},
        {u"D-Link DCS-900", u"image.jpg"},
        {u"Panasonic BL-C1", u"SnapshotJPEG?Resolution=320x240"},
        {u"Камера Бета", u"cgi-bin/snapshot.jpg"},
    };
    std::vector<char> bytes;
    for (const auto& [model, path] : models) {
        AppendField(bytes, model);
        AppendField(bytes, path);
    }
    std::ofstream file(folder / "Tovi.PAT", std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

} // namespace tovi::gallery
