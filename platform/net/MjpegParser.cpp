/*
 * Cuts a multipart body, fed in chunks of whatever size, into parts and hands those within the cap
 * to a callback. Feed drives a state machine: outside a body FeedLine gathers one line and
 * LineDone decides what it means; inside one FeedBody counts off the declared length or, without
 * one, searches the gathered bytes for a delimiter. A part runs through BeginPart, StartBody and
 * EndPart in that order. The line, the part and the search position outlive each Feed call, so a
 * chunk may end inside a header or a delimiter.
 */
#include "platform/net/MjpegParser.h"

#include <algorithm>
#include <cctype>

namespace tovi {
namespace {

// Only a line's start decides what it is; a longer line is cut, not kept.
constexpr std::size_t kLineMax = 1024;
constexpr std::size_t kBoundaryMax = 200;

bool EqualNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

bool IsTokenChar(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u > 0x20 && u < 0x7f && c != ':';
}

// "Name: value" with a name of token characters.
bool SplitHeader(std::string_view line, std::string_view& name, std::string_view& value)
{
    const auto colon = line.find(':');
    if (colon == 0 || colon == std::string_view::npos)
        return false;
    name = line.substr(0, colon);
    if (!std::all_of(name.begin(), name.end(), IsTokenChar))
        return false;
    value = Trim(line.substr(colon + 1));
    return true;
}

std::optional<std::size_t> ParseLength(std::string_view text)
{
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::size_t value = 0;
    for (char c : text) {
        // A value let through still has room for times ten plus nine, so the sum cannot wrap; a
        // longer number ends as SIZE_MAX.
        if (value > (SIZE_MAX - 9) / 10)
            return SIZE_MAX; // more than any cap
        value = value * 10 + static_cast<std::size_t>(c - '0');
    }
    return value;
}

enum class Ending { Boundary, Other, Unknown };

// What follows a delimiter makes it a boundary line: "--" at most, blanks, the line end.
Ending EndingAfter(std::string_view rest)
{
    // After the delimiter "--frame", a rest of "2" and a line end is other text, while a lone "-"
    // may still grow into "--" with the next chunk.
    if (rest.substr(0, 2) == "--")
        rest.remove_prefix(2);
    else if (rest.size() == 1 && rest[0] == '-')
        return Ending::Unknown;
    for (std::size_t i = 0; i < rest.size() && i < 64; ++i) {
        const char c = rest[i];
        if (c == '\n')
            return Ending::Boundary;
        if (c == '\r' && (i + 1 == rest.size() || rest[i + 1] == '\n'))
            continue;
        if (c != ' ' && c != '\t')
            return Ending::Other;
    }
    // Only blanks so far: below 64 bytes the line end may still come, from there on the wait is
    // given up.
    return rest.size() < 64 ? Ending::Unknown : Ending::Other;
}

} // namespace

std::optional<std::string> StreamBoundaryOf(std::string_view contentType)
{
    const auto semicolon = contentType.find(';');
    if (!EqualNoCase(Trim(contentType.substr(0, semicolon)), "multipart/x-mixed-replace"))
        return std::nullopt;
    std::string_view rest
        = semicolon == std::string_view::npos ? std::string_view{} : contentType.substr(semicolon + 1);
    while (!rest.empty()) {
        const auto end = rest.find(';');
        std::string_view parameter = Trim(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        const auto equals = parameter.find('=');
        if (equals == std::string_view::npos || !EqualNoCase(Trim(parameter.substr(0, equals)), "boundary"))
            continue;
        std::string_view value = Trim(parameter.substr(equals + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        return std::string(value.substr(0, kBoundaryMax));
    }
    return std::string();
}

MjpegParser::MjpegParser(std::string_view boundary, std::size_t partCap, PartBegins begins, PartDone done)
    : m_cap(partCap)
    , m_begins(std::move(begins))
    , m_done(std::move(done))
{
    if (!boundary.empty()) {
        m_delimiters.push_back("--" + std::string(boundary));
        // Some cameras declare the boundary with the dashes the body lines carry.
        if (boundary.substr(0, 2) == "--" && boundary.size() > 2)
            m_delimiters.emplace_back(boundary);
    }
}

void MjpegParser::Feed(const std::uint8_t* data, std::size_t size)
{
    std::size_t used = 0;
    while (used < size && m_state != State::Closed) {
        if (m_state == State::Body)
            FeedBody(data, size, used);
        else
            FeedLine(data, size, used);
    }
}

void MjpegParser::FeedLine(const std::uint8_t* data, std::size_t size, std::size_t& used)
{
    while (used < size) {
        const std::uint8_t c = data[used];
        // A JPEG's first byte at a line start: its part came without (more) headers.
        if (m_lineStart && c == 0xFF && (m_state == State::Headers || m_state == State::Preamble)) {
            // The byte stays unread, so FeedBody takes it as the body's first. StartBody keeps a
            // length the headers gave; in the preamble there is none to keep.
            if (m_state == State::Preamble)
                BeginPart(false);
            else
                StartBody();
            return;
        }
        ++used;
        if (c == '\n') {
            // LineDone reads m_line, so it is cleared afterwards. One line per call, because the
            // next byte may already belong to a body.
            LineDone();
            m_line.clear();
            m_lineCut = false;
            m_lineStart = true;
            return;
        }
        m_lineStart = false;
        if (m_line.size() < kLineMax)
            m_line.push_back(static_cast<char>(c));
        else
            m_lineCut = true;
    }
}

MjpegParser::Line MjpegParser::Classify(std::string_view line)
{
    line = Trim(line);
    // With no boundary declared, the first uncut line of this form becomes the delimiter and
    // matches itself in the loop below: "--cam" is learned, and a later "--cam--" then closes the
    // stream.
    if (m_delimiters.empty() && line.size() > 2 && line.size() <= kBoundaryMax + 2
        && line.substr(0, 2) == "--" && !m_lineCut)
        m_delimiters.emplace_back(line);
    for (const std::string& delimiter : m_delimiters) {
        if (line.substr(0, delimiter.size()) != delimiter)
            continue;
        const std::string_view rest = line.substr(delimiter.size());
        if (rest.empty())
            return Line::Boundary;
        if (rest == "--")
            return Line::Closing;
    }
    return Line::Other;
}

void MjpegParser::LineDone()
{
    const std::string_view line(m_line);
    std::string_view name;
    std::string_view value;
    switch (m_state) {
    case State::Preamble:
    case State::SeekBoundary:
        switch (Classify(line)) {
        case Line::Boundary:
            BeginPart(true);
            return;
        case Line::Closing:
            m_state = State::Closed;
            return;
        case Line::Other:
            break;
        }
        // No boundary before the first part: its headers come first.
        if (m_state == State::Preamble && SplitHeader(Trim(line), name, value)) {
            // BeginPart leaves m_line alone and sets Headers, so the second LineDone reads the
            // same line again as the part's first header.
            BeginPart(true);
            LineDone();
        }
        return;
    case State::Headers:
        if (Trim(line).empty()) {
            StartBody();
            return;
        }
        switch (Classify(line)) {
        case Line::Boundary:
            BeginPart(true); // the part before had nothing at all
            return;
        case Line::Closing:
            m_state = State::Closed;
            return;
        case Line::Other:
            break;
        }
        // A value that is not plain digits clears m_length, which leaves the body to the delimiter
        // search; of several lengths the last one counts.
        if (SplitHeader(Trim(line), name, value) && EqualNoCase(Trim(name), "Content-Length"))
            m_length = ParseLength(value);
        return;
    case State::Body:
    case State::Closed:
        return;
    }
}

// Runs m_begins for each part, also one that is dropped later or has no body, so m_begins can be
// called more often than m_done.
void MjpegParser::BeginPart(bool headers)
{
    m_part.clear();
    m_length.reset();
    m_taken = 0;
    m_searched = 0;
    m_dropping = false;
    m_state = State::Headers;
    if (m_begins)
        m_begins();
    if (!headers)
        StartBody();
}

void MjpegParser::StartBody()
{
    m_state = State::Body;
    m_line.clear();
    m_lineCut = false;
    m_lineStart = true;
    if (!m_length)
        return;
    if (*m_length > m_cap) {
        m_dropping = true;
        ++m_dropped;
    } else if (*m_length == 0) {
        // FeedBody would need one more byte to notice that nothing is due, so the empty part is
        // handed on here.
        EndPart();
    } else {
        m_part.reserve(*m_length);
    }
}

void MjpegParser::EndPart()
{
    // m_done gets the vector itself and may move its bytes out; the clear below leaves it empty
    // either way.
    if (!m_dropping && m_done)
        m_done(m_part);
    m_part.clear();
    m_dropping = false;
    m_state = State::SeekBoundary;
    m_lineStart = true;
}

void MjpegParser::FeedBody(const std::uint8_t* data, std::size_t size, std::size_t& used)
{
    if (m_length) {
        // With 5000 declared, 4000 taken and 1500 at hand, 1000 bytes end the part and the other
        // 500 go back to Feed as lines.
        const std::size_t take = std::min(*m_length - m_taken, size - used);
        if (!m_dropping)
            m_part.insert(m_part.end(), data + used, data + used + take);
        used += take;
        m_taken += take;
        if (m_taken == *m_length)
            EndPart();
        return;
    }

    m_part.insert(m_part.end(), data + used, data + size);
    used = size;
    std::size_t partEnd = 0;
    const std::size_t delimiter = FindDelimiter(partEnd);
    // With a cap of 1000 and m_searched at 1003, a boundary could at best start at 1003 and, less
    // its CR and LF, end the part at 1001.
    if (delimiter == std::string::npos) {
        // Past the cap however the part ends: the earliest boundary left is beyond it.
        if (m_dropping || m_searched > m_cap + 2) {
            // Over the cap: the part is lost; only the tail not yet searched stays, with the byte
            // before it that tells a line start.
            if (!m_dropping)
                ++m_dropped;
            m_dropping = true;
            const std::size_t start = m_searched > 0 ? m_searched - 1 : 0;
            m_part.erase(m_part.begin(), m_part.begin() + static_cast<std::ptrdiff_t>(start));
            m_searched -= start;
        }
        return;
    }
    // The boundary line and what follows it are read again as lines.
    std::vector<std::uint8_t> rest(m_part.begin() + static_cast<std::ptrdiff_t>(delimiter), m_part.end());
    m_part.resize(partEnd);
    // A long part can arrive together with its boundary in one chunk, so the cap is tested once
    // more; a part already dropping was counted before.
    if (!m_dropping && partEnd > m_cap) {
        m_dropping = true;
        ++m_dropped;
    }
    // This has to come before Feed: in SeekBoundary the rest goes through FeedLine, and Classify
    // tells a new part from the closing line. The rest is a copy because both calls change m_part.
    EndPart();
    m_line.clear();
    m_lineCut = false;
    Feed(rest.data(), rest.size());
}

std::size_t MjpegParser::FindDelimiter(std::size_t& partEnd)
{
    const std::string_view bytes(reinterpret_cast<const char*>(m_part.data()), m_part.size());
    std::size_t longest = 0;
    std::size_t found = std::string_view::npos;
    std::size_t undecided = std::string_view::npos; // a delimiter whose next byte has not come
    for (const std::string& d : m_delimiters) {
        longest = std::max(longest, d.size());
        for (std::size_t at = bytes.find(d, m_searched); at != std::string_view::npos;
             at = bytes.find(d, at + 1)) {
            // Byte 0 is the body's first and so starts a line, except while dropping, where it is
            // just what the erase left in front.
            const bool lineStart = at == 0 ? !m_dropping : bytes[at - 1] == '\n';
            if (!lineStart)
                continue;
            const Ending ending = EndingAfter(bytes.substr(at + d.size()));
            if (ending == Ending::Unknown) {
                undecided = std::min(undecided, at);
                break;
            }
            if (ending == Ending::Boundary) {
                found = std::min(found, at);
                break;
            }
        }
    }
    if (found != std::string_view::npos && found < undecided) {
        // The line end counts as the boundary's: 500 body bytes, CR, LF and a delimiter at 502
        // give partEnd 500; a delimiter at 0 gives 0.
        std::size_t end = found;
        if (end > 0 && bytes[end - 1] == '\n')
            --end;
        if (end > 0 && bytes[end - 1] == '\r')
            --end;
        partEnd = end;
        return found;
    }
    // No delimiter can begin before this without having been judged.
    const std::size_t tailStart = bytes.size() > longest ? bytes.size() - longest : 0;
    // With 1000 bytes and a longest delimiter of 7, the next search starts at 993, or earlier at
    // an undecided match, but not before the old m_searched.
    m_searched = std::min(undecided, std::max(m_searched, tailStart));
    return std::string_view::npos;
}

} // namespace tovi
