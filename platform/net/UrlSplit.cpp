/*
 * Splits an http or https URL into server, port, request object and secure flag, or refuses it
 * with a reason. SplitUrl cuts at the scheme and at the first slash, turns away logins and bare
 * IPv6 addresses, and then takes the port off the host. ValidHost and ParsePort check those pieces
 * and either can refuse the whole URL, while EncodeObject refuses nothing and escapes what a
 * request target cannot carry. No state is kept between calls.
 */
#include "platform/net/UrlSplit.h"

#include <algorithm>
#include <cctype>

namespace tovi {
namespace {

constexpr std::string_view kScheme = "http://";
constexpr std::string_view kSecureScheme = "https://";

bool IsHex(char c)
{
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

bool IsNameChar(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) != 0 || c == '-' || c == '.' || c == '_' || c == '~';
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size()
        && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a))
                   == std::tolower(static_cast<unsigned char>(b));
           });
}

// A host name, an IPv4 address, or an IPv6 literal in brackets (a link-local one with its zone);
// nothing a URL could read as user info, path, query or fragment. The host as it goes on, the
// zone always as "%25", or nullopt.
std::optional<std::string> ValidHost(std::string_view host)
{
    if (host.empty())
        return std::nullopt;
    if (host.front() != '[')
        return std::all_of(host.begin(), host.end(), IsNameChar) ? std::optional<std::string>(host)
                                                                 : std::nullopt;
    // The shortest literal is "[::]", 4 characters.
    if (host.size() < 4 || host.back() != ']')
        return std::nullopt;
    auto inner = host.substr(1, host.size() - 2);
    std::string_view zone;
    if (const auto percent = inner.find('%'); percent != std::string_view::npos) {
        zone = inner.substr(percent + 1);
        inner = inner.substr(0, percent);
        // A zone may come plain or already escaped: "[fe80::1%eth0]" and "[fe80::1%25eth0]" both
        // come out as "[fe80::1%25eth0]".
        if (zone.substr(0, 2) == "25")
            zone.remove_prefix(2);
        if (zone.empty() || !std::all_of(zone.begin(), zone.end(), IsNameChar))
            return std::nullopt;
    }
    const bool address = std::all_of(inner.begin(), inner.end(), [](char c) {
        return IsHex(c) || c == ':' || c == '.';
    }) && inner.find(':') != std::string_view::npos;
    if (!address)
        return std::nullopt;
    std::string out = "[" + std::string(inner);
    if (!zone.empty())
        out += "%25" + std::string(zone);
    return out + "]";
}

std::optional<std::uint16_t> ParsePort(std::string_view text)
{
    if (text.empty() || text.size() > 5)
        return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value < 1 || value > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

// Bytes that may stand in a request target as they are; everything else is %XX.
bool IsSafeObjectByte(unsigned char c)
{
    if (c <= 0x20 || c >= 0x7f)
        return false;
    switch (c) {
    case '"':
    case '<':
    case '>':
    case '\\':
    case '^':
    case '`':
    case '{':
    case '|':
    case '}':
    case '#':
        return false;
    default:
        return true;
    }
}

std::string EncodeObject(std::string_view raw)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(raw.size() + 1);
    if (raw.empty() || raw.front() != '/')
        out.push_back('/');
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const auto c = static_cast<unsigned char>(raw[i]);
        // An escape already there is kept, so an encoded URL is not encoded twice; a % without two
        // hex digits after it becomes %25. "/a b%20c%zz" turns into "/a%20b%20c%25zz".
        const bool escapeKept = c == '%' && i + 2 < raw.size() && IsHex(raw[i + 1]) && IsHex(raw[i + 2]);
        if ((c != '%' && IsSafeObjectByte(c)) || escapeKept) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kDigits[c >> 4]);
            out.push_back(kDigits[c & 0x0f]);
        }
    }
    return out;
}

} // namespace

std::optional<SplitUrlResult> SplitUrl(std::string_view url, UrlProblem* problem)
{
    UrlProblem ignored = UrlProblem::None;
    UrlProblem& why = problem ? *problem : ignored;
    // Set first so that a plain return of nullopt below reports Malformed; the returns with a
    // better reason overwrite it, and only the end sets None.
    why = UrlProblem::Malformed;
    const bool secure = StartsWithNoCase(url, kSecureScheme);
    if (!secure && !StartsWithNoCase(url, kScheme))
        return std::nullopt;
    const auto rest = url.substr(secure ? kSecureScheme.size() : kScheme.size());
    const auto slash = rest.find('/');
    // The login test looks at this piece alone, so an @ in the path, as in "/a@b", is allowed.
    const auto authority = rest.substr(0, slash);
    const auto object = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
    // Said apart so that the user is told where the login goes; the address is refused either
    // way and never repeated back, since it holds a password.
    if (authority.find('@') != std::string_view::npos) {
        why = UrlProblem::UserInfo;
        return std::nullopt;
    }
    // Without brackets the last group of "fe80::1" would be read as port 1.
    if (authority.find('[') == std::string_view::npos
        && std::count(authority.begin(), authority.end(), ':') > 1) {
        why = UrlProblem::BareIpv6;
        return std::nullopt;
    }

    // The port follows the last colon outside an IPv6 literal's brackets.
    std::string_view host = authority;
    std::uint16_t port = secure ? 443 : 80;
    const auto bracket = authority.rfind(']');
    const auto colon = authority.rfind(':');
    // In "[::1]:8080" the last colon (at 5) lies behind the bracket (at 4) and starts the port; in
    // "[::1]" it lies at 2, inside the address, and the default port stays.
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
        const auto parsed = ParsePort(authority.substr(colon + 1));
        if (!parsed)
            return std::nullopt;
        port = *parsed;
        host = authority.substr(0, colon);
    }
    std::optional<std::string> server = ValidHost(host);
    if (!server)
        return std::nullopt;

    SplitUrlResult result;
    result.serviceType = kServiceHttp;
    result.server = std::move(*server);
    result.object = EncodeObject(object);
    result.port = port;
    result.secure = secure;
    why = UrlProblem::None;
    return result;
}

} // namespace tovi
