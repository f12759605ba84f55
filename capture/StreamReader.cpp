#include "capture/StreamReader.h"

#include <optional>
#include <string>
#include <utility>

#include <QByteArray>

#include "platform/net/HttpClient.h"
#include "platform/net/MjpegParser.h"

namespace tovi {

StreamReader::StreamReader(HttpClient& http, const std::atomic<bool>& stop, PartBegins begins, ShowPart show)
    : m_http(http)
    , m_bStop(stop)
    , m_begins(std::move(begins))
    , m_show(std::move(show))
{
}

StreamReader::~StreamReader() = default;

bool StreamReader::BeginIfOne(const std::uint8_t* data, std::size_t size)
{
    const std::string contentType = m_http.CurrentContentType();
    std::optional<std::string> boundary = StreamBoundaryOf(contentType);
    const bool usableType = QByteArray::fromStdString(contentType).trimmed().toLower().startsWith("image/");
    if (!boundary && !usableType && size >= 2 && data[0] == '-' && data[1] == '-')
        boundary.emplace();
    if (!boundary)
        return false;
    m_parser = std::make_unique<MjpegParser>(
        *boundary, m_http.Limits().bodyCap, [this] { m_begins(); },
        [this](std::vector<std::uint8_t>& part) { TakePart(part); });
    // Stop, pause, a layout change and close end a stream at once; it has no end of its own.
    m_http.ContinueAsStream(&m_bStop);
    return true;
}

void StreamReader::Feed(const std::uint8_t* data, std::size_t size)
{
    m_parser->Feed(data, size);
    // Parts that arrived while the last was decoded are passed over for the newest one; a camera
    // that keeps the connection full still gets a picture drawn now and then.
    constexpr auto kLongestWait = std::chrono::milliseconds(100);
    if (m_bPartWaiting && !m_bStop
        && (!m_http.InputWaiting() || std::chrono::steady_clock::now() - m_shown >= kLongestWait))
        ShowWaitingPart();
}

bool StreamReader::End()
{
    const bool streamed = m_parser != nullptr;
    m_parser.reset();
    m_bPartWaiting = false;
    return streamed;
}

void StreamReader::TakePart(std::vector<std::uint8_t>& part)
{
    if (part.size() < 2 || part[0] != 0xFF || part[1] != 0xD8)
        return;
    m_streamPart.swap(part);
    m_bPartWaiting = true;
}

void StreamReader::ShowWaitingPart()
{
    m_bPartWaiting = false;
    m_shown = std::chrono::steady_clock::now();
    m_show(m_streamPart);
}

} // namespace tovi
