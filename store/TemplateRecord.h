#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tovi {

/// One camera model and the path of its JPEG picture.
struct TemplateEntry {
    std::u16string model;
    std::u16string jpegPath;
    friend bool operator==(const TemplateEntry&, const TemplateEntry&) = default;
};

/// A 128-byte record of the template file (model@0 64, jpegPath@64 64). Each field holds up to
/// 32 units; a NUL ends it only when it is shorter.
struct TemplateRecord {
    static constexpr std::size_t Size = 128;
    static constexpr std::size_t ModelOffset = 0;
    static constexpr std::size_t JpegPathOffset = 64;
    static constexpr std::size_t FieldUnits = 32;

    std::array<std::uint8_t, Size> bytes{};

    /// Takes up to Size bytes; a shorter input leaves the rest zero.
    static TemplateRecord FromBytes(std::span<const std::uint8_t> input);
    static TemplateRecord Make(std::u16string_view model, std::u16string_view jpegPath);

    std::u16string Model() const;
    std::u16string JpegPath() const;
    /// Cut to 32 units; the NUL follows only when there is room for it in the field.
    void SetModel(std::u16string_view model);
    void SetJpegPath(std::u16string_view jpegPath);
    TemplateEntry Entry() const { return {Model(), JpegPath()}; }
};

static_assert(TemplateRecord::JpegPathOffset == TemplateRecord::ModelOffset + 2 * TemplateRecord::FieldUnits);
static_assert(TemplateRecord::Size == TemplateRecord::JpegPathOffset + 2 * TemplateRecord::FieldUnits);
static_assert(sizeof(TemplateRecord) == TemplateRecord::Size);

} // namespace tovi
