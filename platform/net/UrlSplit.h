#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovi {

/// Service kind of a split URL (the number the rest of the program keeps but does not use).
inline constexpr std::uint32_t kServiceHttp = 3;

struct SplitUrlResult {
    std::uint32_t serviceType = 0;
    std::string server; ///< host; an IPv6 literal keeps its brackets
    std::string object; ///< starts with "/", keeps the query, percent-encoded
    std::uint16_t port = 80;
    bool secure = false; ///< "https://": TLS, 443 unless a port is given
};

/// Why an address was refused, for a text that points at the fix.
enum class UrlProblem : int {
    None,
    Malformed, ///< no http:// or https://, an empty or impossible host, a bad port
    UserInfo,  ///< "user:password@" before the host: the camera's fields hold them
    BareIpv6,  ///< an IPv6 address without its brackets ("::1:8080")
};

/// ("http://" | "https://") host [":" port] "/" object. Fails (nullopt) for an empty host, a port
/// that is not a number 1..65535, or a host with characters a host cannot hold (spaces, control
/// chars, "/" "@" "\\" "?" "#" etc.; IPv6 in brackets is accepted, with a zone as "%25eth0" or
/// "%eth0", kept as "%25eth0"). Unsafe characters of the object
/// are percent-encoded (UTF-8), existing %XX kept. object starts with "/" and keeps the query.
/// problem, when given, says why an address was refused (None when it was not).
std::optional<SplitUrlResult> SplitUrl(std::string_view url, UrlProblem* problem = nullptr); // url in UTF-8

} // namespace tovi
