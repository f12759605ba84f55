// The URL splitter: an accepted URL has a usable host, port and object, and the URL put back
// together from them splits to the same parts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/net/UrlSplit.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace tovi;

namespace {

bool SameSplit(const SplitUrlResult& a, const SplitUrlResult& b)
{
    return a.serviceType == b.serviceType && a.server == b.server && a.object == b.object && a.port == b.port
        && a.secure == b.secure;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The length is passed along, so a NUL byte in the input reaches the splitter instead of
    // ending the string.
    const std::string url(reinterpret_cast<const char*>(data), size);
    // Refusing a URL is a valid outcome; the properties below bind accepted ones only.
    const auto split = SplitUrl(url);
    if (!split)
        return 0;

    fuzz::Check(split->serviceType == kServiceHttp, "the service is HTTP");
    fuzz::Check(!split->server.empty(), "the host is not empty");
    fuzz::Check(split->port != 0, "the port is 1..65535");
    fuzz::Check(split->server.find_first_of("/@\\?# \t\r\n") == std::string::npos,
        "the host holds nothing a URL reads as path, query or user");
    fuzz::Check(!split->object.empty() && split->object.front() == '/', "the object starts with /");
    fuzz::Check(std::all_of(split->object.begin(), split->object.end(),
                    [](char c) {
                        // The cast makes byte 0xE9 compare as 233 whether or not char is signed.
                        // 0x21 to 0x7E pass, so a space or DEL fails.
                        return static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7f;
                    }),
        "the object is printable ASCII");

    // The port is written out even if the input left it to the default, so the two strings may
    // differ and only their parts are compared. The object brings its own leading slash.
    const std::string rebuilt = (split->secure ? "https://" : "http://") + split->server + ":"
        + std::to_string(split->port) + split->object;
    const auto again = SplitUrl(rebuilt);
    fuzz::Check(again && SameSplit(*again, *split), "the parts put back together split to themselves");
    return 0;
}
