#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "capture/RequestPace.h"
#include "platform/net/MjpegParser.h"

namespace tovi {

class HttpClient;

/// Reads a body that turned out to be a multipart stream, part by part, and hands on the picture
/// parts the screen can show: at most one per gap (a refresh of the tile's screen, or the frame
/// cap's interval), the newest of those completing within one gap, every part of a stream slower
/// than that (StreamPace). Tells a broken stream and ends it.
///
/// Threads: the worker thread that owns the HttpClient only (the body and progress callbacks of
/// its download).
class StreamReader final {
public:
    using Clock = std::chrono::steady_clock;
    /// A part's first bytes came.
    using PartBegins = std::function<void()>;
    /// A complete picture part taken, to be shown and saved like a snapshot.
    using ShowPart = std::function<void(const std::vector<std::uint8_t>& part)>;
    /// The least time between two parts taken, asked at each part.
    using Gap = std::function<Clock::duration()>;

    /// stop: ends the stream at once (stop, pause, layout change, close).
    StreamReader(HttpClient& http, const std::atomic<bool>& stop, Gap gap, PartBegins begins, ShowPart show);
    ~StreamReader();
    StreamReader(const StreamReader&) = delete;
    StreamReader& operator=(const StreamReader&) = delete;

    enum class Start {
        Undecided, ///< the piece is kept here until more of the body tells
        Stream,    ///< read part by part from here on, the bytes kept so far included
        Single,    ///< one body: its bytes so far are to be had from TakeSniffed
    };
    /// A body's pieces until it is told whether it is a stream: by its Content-Type, or
    /// whatever that says, by a boundary line after white space first (RecogniseStream).
    Start Recognise(const std::uint8_t* data, std::size_t size);
    bool IsDecided() const { return m_bDecided; }
    /// The bytes kept while the body was undecided; the body is then a single one.
    std::vector<std::uint8_t> TakeSniffed();
    bool IsReading() const { return m_parser != nullptr; }
    /// The next piece of the stream's body.
    void Feed(const std::uint8_t* data, std::size_t size);

    struct Ended {
        bool streamed = false;                 ///< the body was a stream
        StreamFault fault = StreamFault::None; ///< why it was ended as broken
        std::size_t shown = 0;                 ///< its parts handed on to be shown
    };
    /// The body ended. A part held for the gap is shown now (the stream's last picture) unless
    /// it was stopped or broken. Ready for the next body.
    Ended End();

private:
    void Begin(const std::string& boundary);
    /// At each progress call: a held part whose gap ended is shown, a broken stream found;
    /// false ends the transfer.
    bool Tick();
    void FindFault(Clock::time_point now);
    /// A complete part: shown, held or passed over; one that is not a JPEG is skipped.
    void TakePart(std::vector<std::uint8_t>& part);

    HttpClient& m_http;
    const std::atomic<bool>& m_bStop;
    Gap m_gap;
    PartBegins m_begins;
    ShowPart m_show;
    // The body in progress.
    bool m_bDecided = false;
    std::vector<std::uint8_t> m_sniffed;   // its first bytes while undecided
    std::unique_ptr<MjpegParser> m_parser; // it is a stream
    StreamPace m_pace;
    std::vector<std::uint8_t> m_held; // the part held for its gap's end
    Clock::time_point m_now{};        // when the bytes being fed came
    StreamFault m_fault = StreamFault::None;
};

} // namespace tovi
