/*
 * Turns the readable list of camera templates into the bytes of the template file, in two separate
 * steps. The parser walks the text line by line, splits each line at its TAB, converts both fields
 * from UTF-8 and checks them, and stops at the first line it refuses. The second step makes one
 * fixed-size record from each entry and does no checks of its own, so it relies on entries that
 * came through the parser.
 */
#include "tools/tovi-patgen/TemplateSource.h"

#include <optional>
#include <string>

namespace tovi {
namespace {

// Strict UTF-8: overlong forms, surrogates and values beyond U+10FFFF are refused, so a
// damaged source never turns into a plausible-looking model name.
std::optional<std::u16string> Utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t code = 0;
        // The smallest value that needs this many bytes. The bytes C0 80 decode to 0, which is
        // below the 0x80 of a two-byte form, so they are refused as overlong.
        char32_t minimum = 0;
        if (lead < 0x80) {
            length = 1;
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
            minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
            minimum = 0x10000;
        } else {
            return std::nullopt;
        }
        // Checked before the following bytes are read, so a sequence cut off at the end of the
        // text is never read past it.
        if (i + length > text.size())
            return std::nullopt;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            code = (code << 6) | (next & 0x3F);
        }
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return std::nullopt;
        // Values beyond 16 bits become a surrogate pair: U+1F600 leaves v = 0xF600, whose upper
        // bits 0x3D give D83D and whose lower ten bits 0x200 give DE00.
        if (code >= 0x10000) {
            const char32_t v = code - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
        i += length;
    }
    return out;
}

// Text made of blanks alone gives an empty view. The result points into the caller's text and is
// valid only as long as that is.
std::string_view Trim(std::string_view text, std::string_view blanks)
{
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::string_view TrimSpaces(std::string_view text)
{
    return Trim(text, " ");
}

bool HasControl(std::u16string_view text)
{
    for (const char16_t unit : text)
        if (unit < 0x20 || unit == 0x7F)
            return true;
    return false;
}

// Checks one field; returns the reason it is refused, or nothing.
std::optional<std::string> CheckField(std::string_view name, std::u16string_view text)
{
    if (text.empty())
        return std::string(name) + " is empty";
    if (HasControl(text))
        return std::string(name) + " holds a control character";
    // The size counts UTF-16 units, so a character beyond U+FFFF uses up two of them.
    if (text.size() > kMaxTemplateText)
        return std::string(name) + " is longer than " + std::to_string(kMaxTemplateText) + " characters";
    return std::nullopt;
}

} // namespace

TemplateSource ParseTemplateSource(std::string_view utf8)
{
    TemplateSource source;
    // Entries read from earlier lines are dropped too, so a caller never gets part of a list.
    auto fail = [&source](std::size_t line, std::string why) {
        source.entries.clear();
        source.errorLine = line;
        source.error = std::move(why);
        return source;
    };
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    // A line break at the very end starts no further line, because start then equals the size and
    // the loop ends.
    while (start < utf8.size()) {
        ++lineNumber;
        std::size_t end = utf8.find('\n', start);
        if (end == std::string_view::npos)
            end = utf8.size();
        std::string_view line = utf8.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Used only to spot blank and comment lines. The split below works on the untrimmed line,
        // so a line that begins with a TAB is reported as having an empty model.
        const std::string_view content = Trim(line, " \t");
        if (content.empty() || content.front() == '#')
            continue;
        const auto tab = line.find('\t');
        if (tab == std::string_view::npos)
            return fail(lineNumber, "no TAB between model and path");
        if (line.find('\t', tab + 1) != std::string_view::npos)
            return fail(lineNumber, "more than one TAB");
        const auto model = Utf8ToUtf16(TrimSpaces(line.substr(0, tab)));
        const auto path = Utf8ToUtf16(TrimSpaces(line.substr(tab + 1)));
        if (!model || !path)
            return fail(lineNumber, "not valid UTF-8");
        if (auto why = CheckField("model", *model))
            return fail(lineNumber, *why);
        if (auto why = CheckField("path", *path))
            return fail(lineNumber, *why);
        // The viewer puts the "/" between address and path itself.
        if (path->front() == u'/')
            return fail(lineNumber, "path starts with \"/\"");
        source.entries.push_back({*model, *path});
    }
    return source;
}

std::vector<std::uint8_t> TemplateFileBytes(const std::vector<TemplateEntry>& entries)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(entries.size() * TemplateRecord::Size);
    for (const auto& entry : entries) {
        const auto record = TemplateRecord::Make(entry.model, entry.jpegPath);
        bytes.insert(bytes.end(), record.bytes.begin(), record.bytes.end());
    }
    return bytes;
}

} // namespace tovi
