/*
 * Cuts the parts of a multipart HTTP body out of chunks of whatever size. Feed runs a state
 * machine: FeedLine gathers lines for the preamble, the headers and the search for a boundary, and
 * LineDone acts on them; FeedBody collects a part by its Content-Length or until FindDelimiter
 * meets a boundary line. EndPart then hands the bytes to the callback and the search begins again.
 * Line, part and state live in members, so a chunk may stop anywhere. Faults are noted on the way,
 * and Fault adds those that only time can show.
 */
#include "platform/net/MjpegParser.h"

#include <algorithm>
#include <cctype>

namespace tovi {
namespace {

// Only a line's start decides what it is; a longer line is cut, not kept.
constexpr std::size_t kLineMax = 1024;
constexpr std::size_t kBoundaryMax = 200;
// Longer than any header a camera sends; a part's header line past it never ends.
constexpr std::size_t kHeaderLineMax = 16 * 1024;
// Bytes before the first part: a stream's preamble is a few lines at most.
constexpr std::size_t kPreambleMax = 64 * 1024;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsBoundaryChar(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x20 && u < 0x7f;
}

// "--" and a token alone on its (trimmed) line: a boundary line, ours or not.
bool LooksLikeBoundary(std::string_view line)
{
    return line.size() > 2 && line.size() <= kBoundaryMax + 4 && line.substr(0, 2) == "--"
        && std::all_of(line.begin(), line.end(), IsBoundaryChar);
}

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
    // Signs, blanks and units give nullopt, and the part then counts as one without a length,
    // ended by its boundary.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::size_t value = 0;
    for (char c : text) {
        // At or below this limit value * 10 + 9 still fits, so the next step cannot wrap round to
        // a small length that would pass the cap.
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
    if (rest.substr(0, 2) == "--")
        rest.remove_prefix(2);
    else if (rest.size() == 1 && rest[0] == '-')
        return Ending::Unknown;
    // After the delimiter "--frame", "\r\n" gives Boundary, "work\r\n" gives Other, and nothing or
    // a lone "\r" gives Unknown: ask again with more bytes. The limit of 64 keeps a long run of
    // blanks from staying Unknown for ever.
    for (std::size_t i = 0; i < rest.size() && i < 64; ++i) {
        const char c = rest[i];
        if (c == '\n')
            return Ending::Boundary;
        if (c == '\r' && (i + 1 == rest.size() || rest[i + 1] == '\n'))
            continue;
        if (c != ' ' && c != '\t')
            return Ending::Other;
    }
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

StreamRecognition RecogniseStream(std::string_view contentType, std::string_view first)
{
    using Kind = StreamRecognition::Kind;
    if (std::optional<std::string> boundary = StreamBoundaryOf(contentType))
        return {Kind::Stream, std::move(*boundary)};
    // Whatever the type says (VLC: application/octet-stream), the first line tells: leading
    // white space (VLC: CR LF), then "--" and the boundary.
    const bool full = first.size() >= kStreamSniffMax;
    std::string_view rest = first.substr(0, kStreamSniffMax);
    while (!rest.empty() && IsBlank(rest.front()))
        rest.remove_prefix(1);
    const std::string_view dashes = rest.substr(0, 2);
    // Compares only as many dashes as have come: nothing or "-" may still grow into "--", while
    // "G" settles it as Single.
    if (std::string_view("--").substr(0, dashes.size()) != dashes)
        return {Kind::Single, {}};
    const auto end = rest.find('\n');
    if (end == std::string_view::npos)
        return {full || rest.size() > kBoundaryMax + 4 ? Kind::Single : Kind::Undecided, {}};
    return {LooksLikeBoundary(Trim(rest.substr(0, end))) ? Kind::Stream : Kind::Single, {}};
}

MjpegParser::MjpegParser(std::string_view boundary, std::size_t partCap, PartBegins begins, PartDone done)
    : m_cap(partCap)
    , m_begins(std::move(begins))
    , m_done(std::move(done))
{
    // With no declared boundary the list stays empty and Classify fills it from the body. A
    // declared "frame" gives "--frame"; "--frame" gives both "----frame" and "--frame".
    if (!boundary.empty()) {
        m_delimiters.push_back("--" + std::string(boundary));
        // Some cameras declare the boundary with the dashes the body lines carry.
        if (boundary.substr(0, 2) == "--" && boundary.size() > 2)
            m_delimiters.emplace_back(boundary);
    }
}

void MjpegParser::Feed(const std::uint8_t* data, std::size_t size, Clock::time_point now)
{
    m_now = now;
    if (size > 0 && !m_lastPicture)
        m_lastPicture = now; // the patience for the first picture counts from the first byte
    std::size_t used = 0;
    // Both readers move used forward and return when a line or part ends, so the state is looked
    // at afresh before the next byte.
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
            // used has not moved, so this 0xFF is still there to be read as the body's first byte.
            if (m_state == State::Preamble)
                BeginPart(false);
            else
                StartBody();
            return;
        }
        ++used;
        if (c == '\n') {
            LineDone();
            m_line.clear();
            m_lineCut = false;
            m_lineStart = true;
            m_lineLength = 0;
            return;
        }
        m_lineStart = false;
        // Blanks and empty lines do not start the clock, so a camera that sends only line ends
        // while it rests is not called broken.
        if (!IsBlank(static_cast<char>(c)) && !m_busySince)
            m_busySince = m_now;
        ++m_lineLength;
        if (m_state == State::Headers && m_lineLength > kHeaderLineMax)
            Break(StreamFault::EndlessHeaderLine);
        if (m_state == State::Preamble && ++m_preamble > kPreambleMax)
            Break(StreamFault::NoBoundary);
        if (m_line.size() < kLineMax)
            m_line.push_back(static_cast<char>(c));
        else
            m_lineCut = true;
    }
}

MjpegParser::Line MjpegParser::Classify(std::string_view line)
{
    line = Trim(line);
    // No boundary was declared: the first line that begins with "--" becomes the delimiter and
    // then matches itself just below.
    if (m_delimiters.empty() && line.size() > 2 && line.size() <= kBoundaryMax + 2
        && line.substr(0, 2) == "--" && !m_lineCut)
        m_delimiters.emplace_back(line);
    for (const std::string& delimiter : m_delimiters) {
        if (line.substr(0, delimiter.size()) != delimiter)
            continue;
        const std::string_view rest = line.substr(delimiter.size());
        // For the delimiter "--frame" the line "--frame" is Boundary and "--frame--" is Closing.
        // "--framework" leaves "work", matches neither and is noted as foreign further down.
        if (rest.empty() || rest == "--") {
            m_boundarySeen = true;
            m_foreign = false;
            Rest();
            return rest.empty() ? Line::Boundary : Line::Closing;
        }
    }
    if (!m_lineCut && LooksLikeBoundary(line))
        m_foreign = true;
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
        // Part headers after another boundary than ours: the declared one is wrong.
        if (m_foreign && SplitHeader(Trim(line), name, value))
            Break(StreamFault::WrongBoundary);
        // No boundary before the first part: its headers come first.
        if (m_state == State::Preamble && SplitHeader(Trim(line), name, value)) {
            // BeginPart sets the state to Headers and leaves m_line alone, so the second LineDone
            // reads this same line as the part's first header. Without it a Content-Length on that
            // line would be lost.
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
        if (SplitHeader(Trim(line), name, value) && EqualNoCase(Trim(name), "Content-Length"))
            m_length = ParseLength(value);
        return;
    case State::Body:
    case State::Closed:
        return;
    }
}

// The length, the counters and the dropping mark must not carry over from the part before. The
// begin callback runs after this reset and before any body byte is read. With headers false the
// body starts at once.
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
    // Without a length FeedBody looks for the boundary instead. The cap is checked before reserve,
    // so a header's number alone cannot claim more memory than the cap.
    if (!m_length)
        return;
    if (*m_length > m_cap) {
        m_dropping = true;
        ++m_dropped;
        Break(StreamFault::PartTooLarge);
    } else if (*m_length == 0) {
        EndPart();
    } else {
        m_part.reserve(*m_length);
    }
}

// Judges the part by the JPEG start bytes FF D8 before calling m_done, which gets the vector by
// reference and may empty it. The clear afterwards makes the vector fit for the next part even if
// its contents were moved out. A dropped part is neither judged nor handed on.
void MjpegParser::EndPart()
{
    if (!m_dropping) {
        if (m_part.size() >= 2 && m_part[0] == 0xFF && m_part[1] == 0xD8) {
            m_lastPicture = m_now;
            m_partsSincePicture = 0;
        } else {
            ++m_partsSincePicture;
        }
    }
    Rest();
    if (!m_dropping && m_done)
        m_done(m_part);
    m_part.clear();
    m_dropping = false;
    m_state = State::SeekBoundary;
    m_lineStart = true;
}

void MjpegParser::End()
{
    // A part with a Content-Length that is still in Body is short of bytes, so it is not handed
    // on.
    if (m_state == State::Body && !m_length && PartLooksWhole()) {
        std::size_t end = m_part.size();
        while (end > 0 && IsBlank(static_cast<char>(m_part[end - 1])))
            --end;
        m_part.resize(end);
        EndPart();
    }
    m_state = State::Closed;
}

void MjpegParser::Rest()
{
    m_busySince.reset();
}

void MjpegParser::Break(StreamFault fault)
{
    // The first fault stays, whatever follows. Only the mark is set here: parsing goes on.
    if (m_fault == StreamFault::None)
        m_fault = fault;
}

void MjpegParser::BreakOverCap()
{
    // Pictures back to back with no boundary line ever read make one endless part.
    Break(m_boundarySeen ? StreamFault::PartTooLarge : StreamFault::NoBoundary);
}

// True for bytes from FF D8 to FF D9, the JPEG start and end markers, with blanks after them
// allowed. Four bytes are the least that hold both, which also keeps the indexes in range.
bool MjpegParser::PartLooksWhole() const
{
    if (m_dropping)
        return false;
    std::size_t end = m_part.size();
    while (end > 0 && IsBlank(static_cast<char>(m_part[end - 1])))
        --end;
    return end >= 4 && m_part[0] == 0xFF && m_part[1] == 0xD8 && m_part[end - 2] == 0xFF
        && m_part[end - 1] == 0xD9;
}

StreamFault MjpegParser::Fault(Clock::time_point now) const
{
    if (m_fault != StreamFault::None || m_state == State::Closed)
        return m_fault;
    // Tested before the busy clock because each finished part resets that clock: text parts coming
    // every second would never look stuck. With the first byte at 0 s and no JPEG since, this
    // answers from 8 s on.
    if (m_partsSincePicture > 0 && m_lastPicture && now - *m_lastPicture >= kPatience)
        return StreamFault::NotPictures;
    // A stream resting between parts is slow, not broken.
    if (!m_busySince || now - *m_busySince < kPatience)
        return StreamFault::None;
    switch (m_state) {
    case State::Preamble:
    case State::SeekBoundary:
        return m_foreign ? StreamFault::WrongBoundary : StreamFault::NoBoundary;
    case State::Headers:
        return StreamFault::PartNeverEnds;
    case State::Body:
        if (!m_boundarySeen)
            return StreamFault::NoBoundary;
        // Its picture came whole; the boundary that ends it comes with the next picture.
        if (!m_length && PartLooksWhole())
            return StreamFault::None;
        return StreamFault::PartNeverEnds;
    case State::Closed:
        break;
    }
    return StreamFault::None;
}

void MjpegParser::FeedBody(const std::uint8_t* data, std::size_t size, std::size_t& used)
{
    if (!m_busySince && used < size)
        m_busySince = m_now;
    if (m_length) {
        // With a length of 5000, 4000 taken and 1500 bytes at hand, 1000 are taken and the part
        // ends; Feed reads the other 500 as lines. m_taken also grows while dropping, so the end
        // of an unwanted part is still found.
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
    if (delimiter == std::string::npos) {
        // Past the cap however the part ends: the earliest boundary left is beyond it.
        if (m_dropping || m_searched > m_cap + 2) {
            // Over the cap: the part is lost; only the tail not yet searched stays, with the byte
            // before it that tells a line start.
            if (!m_dropping) {
                ++m_dropped;
                BreakOverCap();
            }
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
    if (!m_dropping && partEnd > m_cap) {
        m_dropping = true;
        ++m_dropped;
        BreakOverCap();
    }
    EndPart();
    m_line.clear();
    m_lineCut = false;
    m_lineLength = 0;
    Feed(rest.data(), rest.size(), m_now);
}

// Searches from m_searched on and takes the earliest delimiter that stands at a line start and is
// followed by a line's end. partEnd is set only when one is found: "abc\r\n--frame\r\n" returns 5
// and sets partEnd to 3.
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
            // A match at 0 is a line start only while the part still has its first bytes; once
            // dropping has cut the front, byte 0 lies somewhere in the middle.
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
    // A delimiter found behind an undecided one has to wait, since the earlier one may turn out to
    // end the part.
    if (found != std::string_view::npos && found < undecided) {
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
    // The last bytes may hold the start of a delimiter. For 1000 bytes and a longest delimiter of
    // 7 the next search begins at 993, or earlier at an undecided one. The max keeps it from going
    // back over bytes already judged.
    m_searched = std::min(undecided, std::max(m_searched, tailStart));
    return std::string_view::npos;
}

} // namespace tovi
