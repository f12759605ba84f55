#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tovi {

class HttpClient;
class MjpegParser;

/// Reads a body that turned out to be a multipart stream, part by part, and hands on the
/// newest complete picture part when there is time to show it.
///
/// Threads: the worker thread that owns the HttpClient only (the body callback of its download).
class StreamReader final {
public:
    /// A part's first bytes came.
    using PartBegins = std::function<void()>;
    /// The newest complete picture part, to be shown and saved like a snapshot.
    using ShowPart = std::function<void(const std::vector<std::uint8_t>& part)>;

    /// stop: ends the stream at once (stop, pause, layout change, close).
    StreamReader(HttpClient& http, const std::atomic<bool>& stop, PartBegins begins, ShowPart show);
    ~StreamReader();
    StreamReader(const StreamReader&) = delete;
    StreamReader& operator=(const StreamReader&) = delete;

    /// At the body's first piece: a multipart stream (by its Content-Type, or without a usable
    /// one by a boundary line first) is read part by part from here on. True when it is one.
    bool BeginIfOne(const std::uint8_t* data, std::size_t size);
    bool IsReading() const { return m_parser != nullptr; }
    /// The next piece of the stream's body.
    void Feed(const std::uint8_t* data, std::size_t size);
    /// The body ended; true when it was a stream. A part not yet shown is dropped.
    bool End();

private:
    /// A complete part: kept as the newest; one that is not a JPEG is skipped.
    void TakePart(std::vector<std::uint8_t>& part);
    void ShowWaitingPart();

    HttpClient& m_http;
    const std::atomic<bool>& m_bStop;
    PartBegins m_begins;
    ShowPart m_show;
    std::unique_ptr<MjpegParser> m_parser;  // the body in progress is a stream
    std::vector<std::uint8_t> m_streamPart; // its newest complete part not yet shown
    bool m_bPartWaiting = false;
    std::chrono::steady_clock::time_point m_shown; // when a part was last shown
};

} // namespace tovi
