// The camera file: any bytes read as records, and the table written and read again is the same.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "store/CameraTable.h"
#include "store/StoreFiles.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/store/TempDir.h"

using namespace tovi;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto file = fuzz::WriteInput(CameraFileName, std::span(data, size));
    CameraTable table;
    ReadCameraFile(file, table);

    // Every 420 bytes begun make a record; a short last piece is padded with zeros.
    const std::size_t records = (size + CameraRecord::Size - 1) / CameraRecord::Size;
    fuzz::Check(table.Count() == static_cast<std::int32_t>(records), "one record per 420 bytes begun");
    std::vector<std::uint8_t> padded(data, data + size);
    padded.resize(records * CameraRecord::Size, 0);
    fuzz::Check(CameraFileBytes(table) == padded, "the records hold the file's bytes whole");
    for (std::int32_t i = 0; i < table.Count(); ++i) {
        const CameraRecord& record = table.At(i);
        // A text ends at its NUL or its field's end; a name only at the record's end.
        const struct {
            std::u16string text;
            std::size_t units;
        } fields[] = {{record.Name(), (CameraRecord::Size - CameraRecord::NameOffset) / 2},
            {record.Address(), CameraRecord::AddressMax + 1},
            {record.JpegPath(), CameraRecord::JpegPathMax + 1}, {record.User(), CameraRecord::UserMax + 1},
            {record.Password(), CameraRecord::PasswordMax + 1}};
        for (const auto& field : fields)
            fuzz::Check(field.text.size() <= field.units && field.text.find(u'\0') == std::u16string::npos,
                "a text ends at its NUL or its field's end");
        fuzz::Check(table.FindFirst(record.Name()) <= i, "FindFirst finds the first equal name");
    }

    const auto copy = fuzz::Folder() / "Copy.cdb";
    fuzz::Check(!WriteCameraFile(copy, table), "the table is written");
    fuzz::Check(test::ReadBytes(copy) == padded, "the written file holds the table");
    CameraTable again;
    ReadCameraFile(copy, again);
    fuzz::Check(CameraFileBytes(again) == padded, "the written file reads back equal");
    return 0;
}
