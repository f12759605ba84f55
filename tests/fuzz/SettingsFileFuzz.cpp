// The settings file: any bytes fill the record from the start, and the record written and read
// again is the same.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "store/SettingsRecord.h"
#include "store/StoreFiles.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/store/TempDir.h"

using namespace tovi;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto file = fuzz::WriteInput(SettingsFileName, std::span(data, size));
    SettingsRecord record;
    // Unlike the writer below, the reader returns true on success. An empty input has to succeed
    // too, as nothing exempts it here.
    fuzz::Check(ReadSettingsFile(file, record), "a regular file is read");

    // The file's first 140 bytes, the rest of the record keeping its zero defaults.
    const std::size_t taken = std::min(size, SettingsRecord::Size);
    const auto bytes = record.Bytes();
    // Input longer than the record is cut: 200 bytes give taken = 140 and the last 60 are ignored,
    // while 10 bytes leave 130 for the zero check that follows.
    fuzz::Check(std::equal(data, data + taken, bytes.begin()), "the record starts with the file's bytes");
    fuzz::Check(std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(taken), bytes.end(),
                    [](std::uint8_t b) { return b == 0; }),
        "bytes the file lacks keep their defaults");
    // A text that fills its field has no NUL to end it, so a size equal to units is still allowed.
    const auto endsInField = [](const std::u16string& text, std::size_t units) {
        return text.size() <= units && text.find(u'\0') == std::u16string::npos;
    };
    fuzz::Check(
        endsInField(record.Password(), SettingsRecord::PasswordUnits), "the password ends in its field");
    for (const auto& name : {record.TopLeftCamera(), record.TopRightCamera(), record.BottomCamera()})
        fuzz::Check(endsInField(name, SettingsRecord::CameraNameUnits), "a layout name ends in its field");
    fuzz::Check(record.PasswordEquals(record.Password()), "the password equals itself");

    const auto copy = fuzz::Folder() / "Copy.pdb";
    fuzz::Check(!WriteSettingsFile(copy, record), "the record is written");
    // A short input still gives a file of full size, so the copy cannot be compared with the
    // input; the records are compared instead.
    fuzz::Check(test::ReadBytes(copy).size() == SettingsRecord::Size, "the written file is 140 bytes");
    SettingsRecord again;
    fuzz::Check(ReadSettingsFile(copy, again), "the written file is read");
    fuzz::Check(again == record, "the written file reads back equal");
    return 0;
}
