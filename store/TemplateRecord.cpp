/*
 * Converts a model and its picture path to and from one block of two equal text fields.
 */
#include "store/TemplateRecord.h"

#include <algorithm>

#include "store/ByteFields.h"

namespace tovi {

TemplateRecord TemplateRecord::FromBytes(std::span<const std::uint8_t> input)
{
    TemplateRecord record;
    std::copy_n(input.begin(), std::min(input.size(), Size), record.bytes.begin());
    return record;
}

TemplateRecord TemplateRecord::Make(std::u16string_view model, std::u16string_view jpegPath)
{
    // Starting from zeros, bytes that neither setter writes are zero.
    TemplateRecord record;
    record.SetModel(model);
    record.SetJpegPath(jpegPath);
    return record;
}

std::u16string TemplateRecord::Model() const
{
    // Before :: the name bytes can only mean the namespace; as the argument it is the record's own
    // array.
    return bytes::ReadText(bytes, ModelOffset, FieldUnits);
}
std::u16string TemplateRecord::JpegPath() const
{
    return bytes::ReadText(bytes, JpegPathOffset, FieldUnits);
}

void TemplateRecord::SetModel(std::u16string_view model)
{
    // Capacity and maximum are equal, so a text of 32 units fills the field with no NUL.
    bytes::WriteText(bytes, ModelOffset, model, FieldUnits, FieldUnits);
}

void TemplateRecord::SetJpegPath(std::u16string_view jpegPath)
{
    bytes::WriteText(bytes, JpegPathOffset, jpegPath, FieldUnits, FieldUnits);
}

} // namespace tovi
