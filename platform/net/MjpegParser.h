#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovi {

/// The boundary a multipart/x-mixed-replace Content-Type declares: its parameter unquoted, ""
/// when it has none (the body's first boundary line then tells it); nullopt for any other type.
std::optional<std::string> StreamBoundaryOf(std::string_view contentType);

/// Whether a body is a multipart stream, from its declared type or else its first bytes.
struct StreamRecognition {
    enum class Kind {
        Undecided, ///< the bytes so far could still begin a stream: wait for more
        Stream,
        Single, ///< one body (a picture, a page): not a stream
    };
    Kind kind = Kind::Undecided;
    std::string boundary; ///< a stream's declared boundary, "" when the body's first boundary line tells it
};

/// A stream by its Content-Type (multipart/x-mixed-replace), or whatever the type by a body that
/// begins, after any white space, with a boundary line ("--" and a token, then the line's end).
/// Decided by kStreamSniffMax bytes at the latest.
StreamRecognition RecogniseStream(std::string_view contentType, std::string_view first);
inline constexpr std::size_t kStreamSniffMax = 256;

/// Why a stream is broken: it can give no picture however long it is read.
enum class StreamFault {
    None,
    WrongBoundary,     ///< its parts begin with another boundary than the declared one
    NoBoundary,        ///< no boundary line ends a part
    NotPictures,       ///< parts come, none of them a JPEG (an HTML page, text)
    PartNeverEnds,     ///< a part began and has not ended within the patience
    EndlessHeaderLine, ///< a part's header line longer than any header
    PartTooLarge,      ///< a part over the cap, by its Content-Length or by its bytes
};

/// Reads a multipart/x-mixed-replace body as it arrives and hands on each complete part's body
/// (no part headers, no boundary bytes). Tolerates what cameras send beside the standard: the
/// declared boundary with or without its "--", no boundary before the first part, bare LF, blank
/// lines between parts, parts without headers, a Content-Length that is trusted (then the next
/// boundary is looked for) or missing (the next boundary at a line start ends the part). A part
/// over the cap is dropped and the next boundary found again.
/// Beside the parts it tells whether the stream is broken and why (`Fault`): at once where the
/// bytes show it (another boundary, an endless header line, a part over the cap), otherwise when
/// bytes have come for kPatience without ending a part, or parts without a picture among them.
/// A stream that only waits between parts is not broken, however long it waits.
class MjpegParser final {
public:
    using Clock = std::chrono::steady_clock;
    using PartBegins = std::function<void()>;
    using PartDone = std::function<void(std::vector<std::uint8_t>& part)>;

    MjpegParser(std::string_view boundary, std::size_t partCap, PartBegins begins, PartDone done);

    /// now: when these bytes came (only the fault's patience reads it).
    void Feed(const std::uint8_t* data, std::size_t size, Clock::time_point now);
    void Feed(const std::uint8_t* data, std::size_t size) { Feed(data, size, Clock::now()); }
    /// The body ended: a part without a length whose picture came whole is handed on (the
    /// boundary that ends it would have come with the next part).
    void End();
    /// StreamFault::None while the stream may still give pictures; once broken it stays broken
    /// (the parts go on being handed out, the caller decides to end the stream).
    StreamFault Fault(Clock::time_point now) const;
    /// Short enough that the tile tells a broken stream within 10 s of its bytes.
    static constexpr std::chrono::seconds kPatience{8};
    /// Parts begun and dropped (over the cap) so far.
    std::size_t Dropped() const { return m_dropped; }
    /// The body's closing boundary was read: whatever follows is ignored.
    bool Closed() const { return m_state == State::Closed; }

private:
    enum class State { Preamble, Headers, Body, SeekBoundary, Closed };
    enum class Line { Other, Boundary, Closing };

    void FeedLine(const std::uint8_t* data, std::size_t size, std::size_t& used);
    void FeedBody(const std::uint8_t* data, std::size_t size, std::size_t& used);
    void LineDone();
    Line Classify(std::string_view line);
    void BeginPart(bool headers);
    void StartBody();
    void EndPart();
    void Rest(); // a part ended or one of our boundaries was read: the stream is not busy
    void Break(StreamFault fault);
    void BreakOverCap(); // a part without a length passed the cap
    bool PartLooksWhole() const;
    // Where a delimiter at a line start begins in the part's bytes, and where the part then ends
    // (without the line end before it); npos when none is there yet.
    std::size_t FindDelimiter(std::size_t& partEnd);

    std::vector<std::string> m_delimiters; ///< "--" + boundary, and the boundary as declared
    std::size_t m_cap;
    PartBegins m_begins;
    PartDone m_done;
    State m_state = State::Preamble;
    std::string m_line; ///< the current line's start (long lines are cut: only starts matter)
    bool m_lineCut = false;
    bool m_lineStart = true;
    std::vector<std::uint8_t> m_part;
    std::optional<std::size_t> m_length; ///< the part's Content-Length
    std::size_t m_taken = 0;             ///< bytes of the part read (also those dropped)
    std::size_t m_searched = 0;          ///< part bytes already searched for a delimiter
    bool m_dropping = false;
    std::size_t m_dropped = 0;

    // What tells a broken stream.
    StreamFault m_fault = StreamFault::None;
    Clock::time_point m_now{};                      ///< when the bytes being fed came
    std::optional<Clock::time_point> m_lastPicture; ///< or the first byte, before any picture
    std::optional<Clock::time_point> m_busySince;   ///< bytes came since the stream last rested
    std::size_t m_lineLength = 0;                   ///< the current line's whole length
    std::size_t m_preamble = 0;                     ///< bytes before the first part
    std::size_t m_partsSincePicture = 0;            ///< parts handed on since the last picture among them
    bool m_boundarySeen = false;                    ///< a boundary line of ours was read
    bool m_foreign = false;                         ///< a boundary-like line not ours, since the last of ours
};

} // namespace tovi
