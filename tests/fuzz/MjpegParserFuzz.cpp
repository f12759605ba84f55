// The stream parser: any bytes, fed whole or in pieces of any size, give the same parts, none
// over the cap, the same count of dropped ones and the same verdict on the stream.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/net/MjpegParser.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace tovi;

namespace {

constexpr std::size_t kCap = 512;

struct Result {
    std::vector<std::vector<std::uint8_t>> parts;
    std::size_t begun = 0;
    std::size_t dropped = 0;
    StreamFault fault = StreamFault::None;
};

Result Parse(const std::string& boundary, const std::uint8_t* data, std::size_t size, std::size_t piece)
{
    Result result;
    MjpegParser parser(
        boundary, kCap, [&] { ++result.begun; },
        [&](std::vector<std::uint8_t>& part) { result.parts.push_back(part); });
    const MjpegParser::Clock::time_point now{};
    for (std::size_t at = 0; at < size; at += piece)
        parser.Feed(data + at, std::min(piece, size - at), now);
    result.fault = parser.Fault(now);
    parser.End();
    result.dropped = parser.Dropped();
    return result;
}

} // namespace

// Input: one byte choosing the piece size, the declared boundary up to a LF, then the body.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::size_t piece = data[0] % 23 + 1;
    std::size_t at = 1;
    std::string boundary;
    while (at < size && data[at] != '\n' && boundary.size() < 70)
        boundary.push_back(static_cast<char>(data[at++]));
    if (at < size && data[at] == '\n')
        ++at;
    const Result whole = Parse(boundary, data + at, size - at, size);
    const Result pieces = Parse(boundary, data + at, size - at, piece);
    const Result bytes = Parse(boundary, data + at, size - at, 1);
    fuzz::Check(
        whole.parts == pieces.parts && whole.parts == bytes.parts, "the pieces do not change the parts");
    fuzz::Check(whole.dropped == pieces.dropped && whole.dropped == bytes.dropped,
        "the pieces do not change the drops");
    fuzz::Check(
        whole.fault == pieces.fault && whole.fault == bytes.fault, "the pieces do not change the verdict");
    for (const auto& part : whole.parts)
        fuzz::Check(part.size() <= kCap, "no part is over the cap");
    fuzz::Check(whole.begun >= whole.parts.size() + whole.dropped, "every part was begun");
    return 0;
}
