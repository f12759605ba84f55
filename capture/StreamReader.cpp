/*
 * Collects a body's first bytes until RecogniseStream can decide, then sends a stream's bytes
 * through the parser to TakePart, where StreamPace has each JPEG part shown or held. Feed and the
 * transfer's progress call, Tick, both release a held part once it is due, so it appears even when
 * no bytes arrive. The first fault found sticks and blocks further parts until End, which must
 * come before the next body.
 */
#include "capture/StreamReader.h"

#include <string>
#include <string_view>
#include <utility>

#include "platform/net/HttpClient.h"

namespace tovi {

StreamReader::StreamReader(
    HttpClient& http, const std::atomic<bool>& stop, Gap gap, PartBegins begins, ShowPart show)
    : m_http(http)
    , m_bStop(stop)
    , m_gap(std::move(gap))
    , m_begins(std::move(begins))
    , m_show(std::move(show))
{
}

StreamReader::~StreamReader() = default;

StreamReader::Start StreamReader::Recognise(const std::uint8_t* data, std::size_t size)
{
    m_sniffed.insert(m_sniffed.end(), data, data + size);
    const StreamRecognition recognition = RecogniseStream(m_http.CurrentContentType(),
        std::string_view(reinterpret_cast<const char*>(m_sniffed.data()), m_sniffed.size()));
    switch (recognition.kind) {
    case StreamRecognition::Kind::Undecided:
        return Start::Undecided;
    case StreamRecognition::Kind::Single:
        m_bDecided = true;
        return Start::Single;
    case StreamRecognition::Kind::Stream:
        break;
    }
    m_bDecided = true;
    Begin(recognition.boundary);
    const std::vector<std::uint8_t> first = TakeSniffed();
    Feed(first.data(), first.size());
    return Start::Stream;
}

std::vector<std::uint8_t> StreamReader::TakeSniffed()
{
    m_bDecided = true;
    return std::exchange(m_sniffed, {});
}

void StreamReader::Begin(const std::string& boundary)
{
    m_parser = std::make_unique<MjpegParser>(
        boundary, m_http.Limits().bodyCap, [this] { m_begins(); },
        [this](std::vector<std::uint8_t>& part) { TakePart(part); });
    // Stop, pause, a layout change and close end a stream at once; it has no end of its own.
    // A broken one ends here too, also while it sends nothing.
    m_http.ContinueAsStream(&m_bStop, [this] { return Tick(); });
}

void StreamReader::Feed(const std::uint8_t* data, std::size_t size)
{
    if (m_fault != StreamFault::None)
        return;
    // Set before parsing because TakePart reads it. Parts completed by one piece share this time:
    // with a 40 ms gap and nothing taken yet, the first of three is shown, the second held, and
    // the third replaces it.
    m_now = Clock::now();
    m_parser->Feed(data, size, m_now);
    if (!m_bStop && m_pace.TakeHeldIfDue(m_now))
        m_show(m_held);
    FindFault(m_now);
}

bool StreamReader::Tick()
{
    const Clock::time_point now = Clock::now();
    if (m_fault == StreamFault::None && !m_bStop && m_pace.TakeHeldIfDue(now))
        m_show(m_held);
    FindFault(now);
    return m_fault == StreamFault::None;
}

void StreamReader::FindFault(Clock::time_point now)
{
    if (m_fault == StreamFault::None && m_parser)
        m_fault = m_parser->Fault(now);
}

StreamReader::Ended StreamReader::End()
{
    if (m_parser && !m_bStop && m_fault == StreamFault::None) {
        m_now = Clock::now();
        m_parser->End();
    }
    // Copied before the resets below wipe both values.
    const Ended ended{m_parser != nullptr, m_fault};
    if (ended.streamed && !m_bStop && m_fault == StreamFault::None && m_pace.TakeHeldAtEnd())
        m_show(m_held);
    m_parser.reset();
    m_pace = StreamPace();
    m_held.clear();
    m_sniffed.clear();
    m_bDecided = false;
    m_fault = StreamFault::None;
    return ended;
}

void StreamReader::TakePart(std::vector<std::uint8_t>& part)
{
    if (m_bStop || m_fault != StreamFault::None)
        return;
    // Tested before the pace is asked, so a part without the JPEG start marker uses up no gap.
    if (part.size() < 2 || part[0] != 0xFF || part[1] != 0xD8)
        return;
    const StreamPace::Step step = m_pace.OnPart(m_now, m_gap());
    // The held part must be shown before the swap below overwrites it. With a 40 ms gap, a take at
    // 0 and a part held until 40, one arriving at 85 releases the held part and is shown too; one
    // at 60 is held until 80.
    if (step.takeHeld)
        m_show(m_held);
    if (step.takeNew)
        m_show(part);
    else
        m_held.swap(part);
}

} // namespace tovi
