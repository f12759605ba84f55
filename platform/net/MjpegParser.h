#pragma once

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

/// Reads a multipart/x-mixed-replace body as it arrives and hands on each complete part's body
/// (no part headers, no boundary bytes). Tolerates what cameras send beside the standard: the
/// declared boundary with or without its "--", no boundary before the first part, bare LF, blank
/// lines between parts, parts without headers, a Content-Length that is trusted (then the next
/// boundary is looked for) or missing (the next boundary at a line start ends the part). A part
/// over the cap is dropped and the next boundary found again.
class MjpegParser final {
public:
    using PartBegins = std::function<void()>;
    using PartDone = std::function<void(std::vector<std::uint8_t>& part)>;

    MjpegParser(std::string_view boundary, std::size_t partCap, PartBegins begins, PartDone done);

    void Feed(const std::uint8_t* data, std::size_t size);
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
};

} // namespace tovi
