// The template file: any bytes read as one template per 128 bytes begun, and templates made
// into records and read again are the same.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "store/StoreFiles.h"
#include "store/TemplateRecord.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/store/TempDir.h"

using namespace tovi;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::WriteInput(TemplateFileName, std::span(data, size));
    const std::vector<TemplateEntry> entries = ReadTemplateFile(fuzz::Folder());

    const std::size_t records = (size + TemplateRecord::Size - 1) / TemplateRecord::Size;
    fuzz::Check(entries.size() == records, "one template per 128 bytes begun");
    std::vector<std::uint8_t> remade;
    for (const TemplateEntry& entry : entries) {
        for (const auto& text : {entry.model, entry.jpegPath}) {
            fuzz::Check(text.size() <= TemplateRecord::FieldUnits, "a text is taken from its own field");
            fuzz::Check(text.find(u'\0') == std::u16string::npos, "a text ends at its NUL");
        }
        const TemplateRecord record = TemplateRecord::Make(entry.model, entry.jpegPath);
        remade.insert(remade.end(), record.bytes.begin(), record.bytes.end());
    }

    // The templates written as records read back equal (the file holds nothing else).
    fuzz::WriteInput(TemplateFileName, remade);
    fuzz::Check(ReadTemplateFile(fuzz::Folder()) == entries, "templates made into records read back equal");
    return 0;
}
