/*
 * Answers HTTP requests on the loopback address with scripted replies, including malformed
 * streams, delays and dropped connections. The static builders turn a wanted behaviour into plain
 * data, and RunConnection is where that data becomes bytes on a socket. One thread accepts, and
 * each connection has its own thread that reads a head, records it, gets an answer through Answer
 * and Challenge, and writes it. The script, the records and the connection list are shared under
 * m_mutex, while m_changed signals both a new request and the stop. Stopping first wakes blocked
 * threads by shutting their sockets down, then joins them, and only then closes the listening
 * socket.
 */
#include "tests/support/TestCameraServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cstdio>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <random>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/support/Md5.h"

namespace tovi::test {
namespace {

// Tested before each read, so the buffer can pass it by at most one chunk of 4096 bytes.
constexpr std::size_t kMaxHeaderBytes = 64 * 1024;

// The sizes are compared first because std::equal would otherwise read past the end of a shorter
// b. The casts matter too: tolower is undefined for negative char values.
bool EqualNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// Tries each start position. Adding the word's size to i, rather than subtracting it from the
// text's size, avoids unsigned wrap-around when the word is the longer one.
bool ContainsNoCase(std::string_view text, std::string_view word)
{
    for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
        if (EqualNoCase(text.substr(i, word.size()), word))
            return true;
    }
    return false;
}

std::string Trim(std::string_view text)
{
    const auto begin = text.find_first_not_of(" \t");
    // Text of blanks alone must end here, as substr throws when it starts at npos.
    if (begin == std::string_view::npos)
        return {};
    const auto end = text.find_last_not_of(" \t\r");
    return std::string(text.substr(begin, end - begin + 1));
}

// Takes three bytes at a time as one 24-bit number and writes it as four 6-bit digits: "a:b" is
// 0x613A62, digits 24, 19, 41 and 34, so "YTpi".
std::string Base64(std::string_view text)
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, text.size() - i);
        std::uint32_t chunk = 0;
        // Missing bytes of the last group count as zero, which keeps the digits in the same bit
        // positions.
        for (std::size_t k = 0; k < 3; ++k)
            chunk = chunk << 8 | (k < n ? static_cast<unsigned char>(text[i + k]) : 0u);
        // n bytes fill n + 1 digits and the rest is padding, so a lone "a" gives "YQ==".
        for (std::size_t k = 0; k < 4; ++k)
            out.push_back(k <= n ? kAlphabet[(chunk >> (18 - 6 * k)) & 0x3f] : '=');
    }
    return out;
}

const char* Reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    // Any other status still gets a word, so the status line keeps its three parts.
    default:
        return "Status";
    }
}

// name="value" or name=value pairs of a Digest header.
std::map<std::string, std::string> DigestFields(std::string_view text)
{
    // Keys are stored in lower case, and a name that comes twice keeps its last value.
    std::map<std::string, std::string> fields;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == ','))
            ++i;
        const auto eq = text.find('=', i);
        // Text with no further '=' holds no pair, so the rest is ignored.
        if (eq == std::string_view::npos)
            break;
        std::string name = Trim(text.substr(i, eq - i));
        std::transform(name.begin(), name.end(), name.begin(),
            [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
        i = eq + 1;
        std::string value;
        if (i < text.size() && text[i] == '"') {
            ++i;
            while (i < text.size() && text[i] != '"') {
                // A backslash makes the next character literal, so an escaped quote does not end
                // the value.
                if (text[i] == '\\' && i + 1 < text.size())
                    ++i;
                value.push_back(text[i++]);
            }
            // Steps over the closing quote. If there was none, i ends one past the size, which the
            // outer loop's test still handles.
            ++i;
        } else {
            // An unquoted value such as nc=00000001 runs to the next comma or to the end of the
            // text.
            const auto end = text.find(',', i);
            value = Trim(text.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i));
            i = end == std::string_view::npos ? text.size() : end;
        }
        fields[name] = value;
    }
    return fields;
}

// Expects the head without its closing blank line. Gives nullopt when the request line lacks two
// separate spaces, as in "GET /".
std::optional<RecordedRequest> ParseHead(std::string_view head)
{
    RecordedRequest request;
    const auto lineEnd = head.find("\r\n");
    const auto requestLine = head.substr(0, lineEnd);
    // The first and the last space are the separators, so a target holding spaces is recorded
    // whole: "GET /a b HTTP/1.0" gives "/a b".
    const auto sp1 = requestLine.find(' ');
    const auto sp2 = requestLine.rfind(' ');
    if (sp1 == std::string_view::npos || sp2 == sp1)
        return std::nullopt;
    request.method = std::string(requestLine.substr(0, sp1));
    request.target = std::string(requestLine.substr(sp1 + 1, sp2 - sp1 - 1));
    request.version = std::string(requestLine.substr(sp2 + 1));
    std::size_t pos = lineEnd == std::string_view::npos ? head.size() : lineEnd + 2;
    while (pos < head.size()) {
        auto end = head.find("\r\n", pos);
        // The last header line has no line end of its own, because the caller cut the head before
        // it.
        if (end == std::string_view::npos)
            end = head.size();
        const auto line = head.substr(pos, end - pos);
        if (const auto colon = line.find(':'); colon != std::string_view::npos)
            request.headers.emplace_back(std::string(line.substr(0, colon)), Trim(line.substr(colon + 1)));
        pos = end + 2;
    }
    return request;
}

} // namespace

std::string RecordedRequest::Header(std::string_view name) const
{
    for (const auto& [key, value] : headers) {
        if (EqualNoCase(key, name))
            return value;
    }
    return {};
}

// Tells a header sent with an empty value from a missing one; Header returns "" for both.
bool RecordedRequest::HasHeader(std::string_view name) const
{
    return std::any_of(
        headers.begin(), headers.end(), [&](const auto& header) { return EqualNoCase(header.first, name); });
}

ScriptedAnswer ScriptedAnswer::Ok(std::string body, std::string contentType)
{
    ScriptedAnswer answer;
    answer.body = std::move(body);
    answer.headers.emplace_back("Content-Type", std::move(contentType));
    return answer;
}

ScriptedAnswer ScriptedAnswer::Status(int status, std::string body)
{
    ScriptedAnswer answer = Ok(std::move(body), "text/html");
    answer.status = status;
    return answer;
}

ScriptedAnswer ScriptedAnswer::Redirect(const std::string& location, int status)
{
    ScriptedAnswer answer = Status(status, "moved");
    answer.headers.emplace_back("Location", location);
    return answer;
}

// Inserts a JPEG comment segment after the two bytes of the start mark. Its length field 0x0012 is
// 18: two bytes for itself and 16 of text. The explicit count of 20 is needed because the literal
// holds a zero byte, where a plain conversion would stop.
std::string ScriptedAnswer::StreamedPicture(const std::string& picture, StreamDeviation deviation)
{
    std::string out = picture;
    if (deviation == StreamDeviation::BoundaryInPicture && out.size() >= 2) // a comment after the start mark
        out.insert(2, std::string("\xFF\xFE\x00\x12x--frame\r\n\n-frame", 20));
    return out;
}

// Builds one piece per part, which RunConnection sends after waiting interval. With no pictures
// the piece list stays empty, and the answer is then sent as an ordinary one with an empty body.
ScriptedAnswer ScriptedAnswer::Stream(const std::vector<std::string>& pictures, StreamDeviation deviation,
    std::chrono::milliseconds interval, bool once)
{
    using D = StreamDeviation;
    ScriptedAnswer answer;
    // The length of a stream is not known beforehand, and leaving it out also rules out keep-alive
    // in RunConnection.
    answer.sendContentLength = false;
    answer.pieceDelay = interval;
    answer.repeatStream = !once;
    answer.chunked = deviation == D::Chunked;
    const std::string eol = deviation == D::BareLf ? "\n" : "\r\n";
    // BoundaryInPicture goes without lengths because a reader that knows the length could skip
    // over the boundary text and never meet it.
    const bool lengths = deviation != D::NoLength && deviation != D::BoundaryInPicture;
    // This form differs in its framing as well: the line break stands before each boundary and
    // nothing follows the picture, so it does not use the part builder below.
    if (deviation == D::Vlc) {
        answer.headers.emplace_back("Content-Type", "application/octet-stream");
        for (const std::string& picture : pictures)
            answer.streamPieces.push_back(
                "\r\n--7b3cc56e5f51db803f790dad720ed50a\r\nContent-Type: image/jpeg\r\n"
                "Content-Length: "
                + std::to_string(picture.size()) + "\r\n\r\n" + picture);
        return answer;
    }
    // By the multipart rules this declaration would call for "----frame" lines; the parts below
    // still carry "--frame", and that mismatch is the deviation.
    if (deviation == D::DashedDeclared)
        answer.headers.emplace_back("Content-Type", "multipart/x-mixed-replace; boundary=--frame");
    else if (deviation == D::Quoted)
        answer.headers.emplace_back("Content-Type", "multipart/x-mixed-replace; boundary=\"frame\"");
    else if (deviation != D::NoContentType)
        answer.headers.emplace_back("Content-Type", "multipart/x-mixed-replace;boundary=frame");
    auto part = [&](const std::string& body, const std::string& type, bool first) {
        std::string out;
        if (!(first && deviation == D::NoFirstBoundary))
            out += "--frame" + eol;
        // Without part headers the separating blank line is left out too, so the picture starts
        // right after the boundary line.
        if (deviation != D::NoPartHeaders) {
            out += "Content-Type: " + type + eol;
            if (lengths)
                out += "Content-Length: " + std::to_string(body.size()) + eol;
            out += eol;
        }
        out += body + eol;
        if (deviation == D::BlankLines)
            out += eol + eol;
        return out;
    };
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        answer.streamPieces.push_back(part(StreamedPicture(pictures[i], deviation), "image/jpeg", i == 0));
        // An added part is a piece of its own and waits its own interval: at 40 ms the pictures
        // then come 80 ms apart.
        if (deviation == D::NotAPicture)
            answer.streamPieces.push_back(part("<html>busy</html>", "text/html", false));
        // The part is 98305 bytes long, one more than kStreamOverCap.
        if (deviation == D::OverCap)
            answer.streamPieces.push_back(part(std::string(kStreamOverCap + 1, 'z'), "image/jpeg", false));
    }
    return answer;
}

// The stream repeats until a send fails or the server stops, so the client has to be the one that
// gives up.
ScriptedAnswer ScriptedAnswer::Broken(BrokenStream kind, const std::string& picture)
{
    ScriptedAnswer answer;
    answer.sendContentLength = false;
    answer.repeatStream = true;
    answer.pieceDelay = std::chrono::milliseconds(40);
    answer.headers.emplace_back("Content-Type", "multipart/x-mixed-replace; boundary=frame");
    // One repeated letter, so the filler can never supply a line end or a boundary.
    const std::string filler(1024, 'z');
    const auto part = [](const std::string& line, const std::string& type, const std::string& body) {
        return line + "\r\nContent-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size())
            + "\r\n\r\n" + body + "\r\n";
    };
    switch (kind) {
    case BrokenStream::WrongBoundary:
        answer.streamPieces = {part("--other", "image/jpeg", picture)};
        break;
    case BrokenStream::HtmlParts:
        answer.streamPieces = {part("--frame", "text/html", "<html><body>camera busy</body></html>")};
        break;
    // Half a picture goes out once, then 64 bytes every 40 ms, about 1600 bytes a second.
    case BrokenStream::PartNeverEnds:
        answer.streamLead
            = "--frame\r\nContent-Type: image/jpeg\r\n\r\n" + picture.substr(0, picture.size() / 2);
        answer.streamPieces = {filler.substr(0, 64)}; // slow: the cap is not what ends it
        break;
    case BrokenStream::NoBoundary:
        answer.streamPieces = {picture};
        break;
    case BrokenStream::EndlessHeader:
        answer.streamLead = "--frame\r\nContent-Type: image/jpeg\r\nX-Junk: ";
        answer.streamPieces = {filler};
        break;
    // The claimed length is 10 * 1024^3, which does not fit in 32 bits.
    case BrokenStream::Claims10GB:
        answer.streamLead
            = "--frame\r\nContent-Type: image/jpeg\r\nContent-Length: 10737418240\r\n\r\n" + picture;
        answer.streamPieces = {filler};
        break;
    }
    return answer;
}

// Once this returns, clients can connect: the socket is already listening and the port is known.
// Throws std::runtime_error when the socket cannot be set up.
TestCameraServer::TestCameraServer(std::uint16_t port)
{
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0)
        throw std::runtime_error("test server: no socket");
    // Lets a fixed port be bound again while connections of an earlier server on it are still in
    // TIME_WAIT.
    const int yes = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    socklen_t length = sizeof address;
    // getsockname writes the bound address back, which is how the port the system chose for port 0
    // becomes known.
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_listenFd, 64) != 0
        || ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(m_listenFd);
        // The destructor does not run for a constructor that throws, so the socket had to be
        // closed by hand first.
        throw std::runtime_error("test server: cannot listen on 127.0.0.1");
    }
    m_port = ntohs(address.sin_port);
    // Started last, since the thread uses the listening socket at once.
    m_acceptThread = std::thread([this] { AcceptLoop(); });
}

TestCameraServer::~TestCameraServer()
{
    Stop();
}

std::string TestCameraServer::Address() const
{
    return "127.0.0.1:" + std::to_string(m_port);
}

std::string TestCameraServer::Url(std::string_view path) const
{
    return "http://" + Address() + std::string(path);
}

void TestCameraServer::SetHandler(Handler handler)
{
    std::lock_guard lock(m_mutex);
    m_handler = std::move(handler);
}

// The answer stays in place for every later request to the target; a second call for the same
// target replaces it.
void TestCameraServer::Serve(const std::string& target, ScriptedAnswer answer)
{
    std::lock_guard lock(m_mutex);
    m_fixed[target] = std::move(answer);
}

// Waits until a request passes authentication: a 401 is sent before the queue is looked at and
// does not use the answer up.
void TestCameraServer::QueueAnswer(ScriptedAnswer answer)
{
    std::lock_guard lock(m_mutex);
    m_queue.push_back(std::move(answer));
}

// Checked for each request, so it also applies to connections that are already open.
void TestCameraServer::RequireAuth(
    AuthScheme scheme, std::string user, std::string password, std::string realm)
{
    std::lock_guard lock(m_mutex);
    m_authScheme = scheme;
    m_authUser = std::move(user);
    m_authPassword = std::move(password);
    m_authRealm = std::move(realm);
}

// Returns a copy, because connection threads may append to the list at any moment.
std::vector<RecordedRequest> TestCameraServer::Requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::size_t TestCameraServer::RequestCount() const
{
    std::lock_guard lock(m_mutex);
    return m_requests.size();
}

// Counts accepted connections, closed ones included; ClearRequests does not reset it.
int TestCameraServer::ConnectionCount() const
{
    std::lock_guard lock(m_mutex);
    return m_connectionCount;
}

void TestCameraServer::ClearRequests()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

// Compares with what the list holds now, so the count starts again after ClearRequests. A request
// counts once its head is read, possibly before its answer is sent. Stop does not cut the wait
// short.
bool TestCameraServer::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_requests.size() >= count; });
}

// Must not be called from a handler: handlers run on connection threads, and this joins them.
void TestCameraServer::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        // A repeated call, such as the destructor's after an explicit Stop, has nothing left to
        // do.
        if (m_stopping && !m_acceptThread.joinable())
            return;
        m_stopping = true;
        // Shutdown wakes the thread blocked in accept4 but keeps the descriptor number taken, so
        // it cannot come to mean another file meanwhile.
        if (m_listenFd >= 0)
            ::shutdown(m_listenFd, SHUT_RDWR);
        for (auto& connection : m_connections) {
            if (connection->fd >= 0)
                ::shutdown(connection->fd, SHUT_RDWR);
        }
    }
    // Wakes threads sleeping in Pause or WaitForStop, which a socket shutdown does not reach.
    m_changed.notify_all();
    // Joined without the mutex, which the accept thread and the connection threads need in order
    // to finish.
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    // No thread adds connections any more.
    for (auto& connection : m_connections) {
        if (connection->thread.joinable())
            connection->thread.join();
    }
    m_connections.clear();
    if (m_listenFd >= 0) {
        ::close(m_listenFd);
        m_listenFd = -1;
    }
}

void TestCameraServer::AcceptLoop()
{
    for (;;) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        // Held for the rest of the round, so a new connection is either in the list when Stop
        // shuts the sockets down, or is closed here because m_stopping is already set.
        std::lock_guard lock(m_mutex);
        if (m_stopping) {
            if (fd >= 0)
                ::close(fd);
            return;
        }
        if (fd < 0)
            continue;
        // Head and body go out in separate writes; without this each answer waits for a delayed ACK.
        const int yes = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        ReapFinished();
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        const int number = ++m_connectionCount;
        // The reference stays valid in the thread because the object lives on the heap and is
        // erased only after that thread is joined.
        Connection& ref = *connection;
        m_connections.push_back(std::move(connection));
        ref.thread = std::thread([this, &ref, number] {
            RunConnection(ref, number);
            ref.done = true;
        });
    }
}

// Called with m_mutex held.
void TestCameraServer::ReapFinished()
{
    // Run on each accept, so that finished threads do not pile up over a long test.
    for (auto it = m_connections.begin(); it != m_connections.end();) {
        // Joining under the mutex cannot deadlock: done is set after RunConnection has returned,
        // and the thread takes no lock after that.
        if ((*it)->done) {
            (*it)->thread.join();
            it = m_connections.erase(it);
        } else {
            ++it;
        }
    }
}

// Closes under the mutex and marks the descriptor -1, so Stop never shuts down a number that has
// been closed and given to something else.
void TestCameraServer::CloseConnection(Connection& connection, bool reset)
{
    std::lock_guard lock(m_mutex);
    if (connection.fd < 0)
        return;
    // Lingering switched on with a time of zero makes close send a reset instead of an orderly
    // end.
    if (reset) {
        const linger abortive{1, 0};
        ::setsockopt(connection.fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    }
    ::close(connection.fd);
    connection.fd = -1;
}

// send may take just part of the bytes, so it repeats with the remainder. MSG_NOSIGNAL turns a
// client that has gone into a false result rather than a SIGPIPE that would end the test process.
bool TestCameraServer::Send(Connection& connection, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t sent = ::send(connection.fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// Returns false when the server stops during the wait. Notifications for new requests only recheck
// the condition and do not shorten the delay.
bool TestCameraServer::Pause(std::chrono::milliseconds delay)
{
    if (delay.count() <= 0)
        return true;
    std::unique_lock lock(m_mutex);
    return !m_changed.wait_for(lock, delay, [&] { return m_stopping; });
}

// A client that hangs up is not noticed here; the connection stays held until Stop.
void TestCameraServer::WaitForStop()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_stopping; });
}

// Serves one request per round until an answer rules out keep-alive or the socket fails. Only
// heads are parsed, so it is meant for requests without a body. The buffer outlives a round
// because one read may already hold the start of the next request.
void TestCameraServer::RunConnection(Connection& connection, int number)
{
    std::string buffer;
    char chunk[4096];
    for (;;) {
        auto headEnd = buffer.find("\r\n\r\n");
        while (headEnd == std::string::npos) {
            if (buffer.size() > kMaxHeaderBytes)
                return CloseConnection(connection, false);
            const ssize_t got = ::recv(connection.fd, chunk, sizeof chunk, 0);
            if (got <= 0)
                return CloseConnection(connection, false);
            buffer.append(chunk, static_cast<std::size_t>(got));
            headEnd = buffer.find("\r\n\r\n");
        }
        auto request = ParseHead(std::string_view(buffer).substr(0, headEnd));
        buffer.erase(0, headEnd + 4);
        if (!request)
            return CloseConnection(connection, false);
        request->connection = number;
        {
            // Recorded before the answer is chosen, so a handler already finds its own request in
            // the list, and requests refused with 401 are listed too.
            std::lock_guard lock(m_mutex);
            m_requests.push_back(*request);
        }
        m_changed.notify_all();

        ScriptedAnswer answer = Answer(*request);
        if (answer.neverAnswer) {
            WaitForStop();
            return CloseConnection(connection, false);
        }
        const std::string connectionHeader = request->Header("Connection");
        // HTTP/1.1 connections persist unless "close" is sent; for other versions the client has
        // to ask for keep-alive.
        const bool asked = request->version == "HTTP/1.1" ? !ContainsNoCase(connectionHeader, "close")
                                                          : ContainsNoCase(connectionHeader, "keep-alive");
        // The connection can stay open only if the client can tell where the body ends, which
        // takes a Content-Length and a body sent in full.
        const bool keepAlive = asked && answer.sendContentLength && !answer.endlessBody && !answer.closeAfter
            && !answer.resetAfter && !answer.noStatusLine;

        // Chunked coding came with HTTP/1.1, so only such answers carry that version.
        std::string head = std::string(answer.chunked ? "HTTP/1.1 " : "HTTP/1.0 ")
            + std::to_string(answer.status) + " " + Reason(answer.status) + "\r\n";
        for (const auto& [name, value] : answer.headers)
            head += name + ": " + value + "\r\n";
        if (answer.sendContentLength && !answer.endlessBody)
            head += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
        if (answer.chunked)
            head += "Transfer-Encoding: chunked\r\n";
        head += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
        if (answer.noStatusLine)
            head.clear();
        if (!Pause(answer.headerDelay) || (!head.empty() && !Send(connection, head)))
            return CloseConnection(connection, false);

        if (!answer.streamPieces.empty()) {
            if (!answer.streamLead.empty() && !Send(connection, answer.streamLead))
                return CloseConnection(connection, false);
            do {
                for (const std::string& piece : answer.streamPieces) {
                    char size[24];
                    // The chunk size is written in hex: a piece of 1024 bytes is preceded by
                    // "400".
                    std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
                    const std::string bytes = answer.chunked ? size + piece + "\r\n" : piece;
                    if (!Pause(answer.pieceDelay) || !Send(connection, bytes))
                        return CloseConnection(connection, false);
                }
            } while (answer.repeatStream);
            // A chunk of size zero ends the body; it is reached only when the pieces are not
            // repeated.
            if (answer.chunked)
                Send(connection, "0\r\n\r\n");
            return CloseConnection(connection, false);
        }
        // An endless answer needs a source that is not empty, or the modulo below would divide by
        // zero.
        const std::string filler = answer.body.empty() ? std::string(16 * 1024, 'x') : answer.body;
        const std::string& source = answer.endlessBody ? filler : answer.body;
        const std::size_t piece
            = answer.pieceSize > 0 ? answer.pieceSize : std::max<std::size_t>(source.size(), 1);
        std::size_t sent = 0;
        for (std::size_t offset = 0; answer.endlessBody || offset < source.size(); offset += piece) {
            // Wraps the offset to stay inside source; without it the subtraction below would
            // underflow.
            if (answer.endlessBody)
                offset %= source.size();
            std::size_t size = std::min(piece, source.size() - offset);
            // Cuts the piece to what is left before the reset: with a 100-byte body, pieces of 40
            // and a reset after 50, it sends 40, then 10, then stops.
            if (answer.resetAfter)
                size = std::min(size, *answer.resetAfter - sent);
            if (answer.resetAfter && size == 0)
                break;
            if (!Pause(answer.pieceDelay) || !Send(connection, std::string_view(source).substr(offset, size)))
                return CloseConnection(connection, false);
            sent += size;
        }
        if (answer.resetAfter)
            return CloseConnection(connection, true);
        if (!keepAlive)
            return CloseConnection(connection, false);
    }
}

// Authentication comes before every source of answers. The handler is copied and called without
// the mutex, so it may call the server's own methods; calls from several connections can overlap.
ScriptedAnswer TestCameraServer::Answer(const RecordedRequest& request)
{
    if (auto challenge = Challenge(request))
        return *challenge;
    Handler handler;
    {
        std::lock_guard lock(m_mutex);
        if (!m_queue.empty()) {
            ScriptedAnswer answer = std::move(m_queue.front());
            m_queue.pop_front();
            return answer;
        }
        if (const auto fixed = m_fixed.find(request.target); fixed != m_fixed.end())
            return fixed->second;
        handler = m_handler;
    }
    return handler ? handler(request) : ScriptedAnswer::Status(404, "not found");
}

// Returns nullopt when the request may pass, else the 401 to send. The lock covers the whole check
// because CheckDigest reads the credentials and nonces too.
std::optional<ScriptedAnswer> TestCameraServer::Challenge(const RecordedRequest& request)
{
    std::unique_lock lock(m_mutex);
    const std::string authorization = request.Header("Authorization");
    std::string challenge;
    switch (m_authScheme) {
    case AuthScheme::None:
        return std::nullopt;
    case AuthScheme::Basic:
        if (authorization == "Basic " + Base64(m_authUser + ":" + m_authPassword))
            return std::nullopt;
        challenge = "Basic realm=\"" + m_authRealm + "\"";
        break;
    case AuthScheme::Digest: {
        // A prefix test; 7 is the length of "Digest ".
        if (authorization.rfind("Digest ", 0) == 0 && CheckDigest(request, authorization.substr(7)))
            return std::nullopt;
        std::random_device random;
        // Every nonce issued is kept, so a client may go on using an earlier one after others have
        // been handed out.
        const std::string nonce = Md5Hex(std::to_string(random()) + std::to_string(m_nonces.size()));
        m_nonces.insert(nonce);
        challenge
            = "Digest realm=\"" + m_authRealm + "\", qop=\"auth\", nonce=\"" + nonce + "\", algorithm=MD5";
        break;
    }
    }
    ScriptedAnswer answer = ScriptedAnswer::Status(401, "unauthorized");
    answer.headers.emplace_back("WWW-Authenticate", challenge);
    return answer;
}

// Called with m_mutex held.
bool TestCameraServer::CheckDigest(const RecordedRequest& request, const std::string& authorization)
{
    // Not const, since operator[] adds an empty string for a missing field; that then fails the
    // comparisons below.
    auto fields = DigestFields(authorization);
    if (fields["username"] != m_authUser || fields["realm"] != m_authRealm
        || !m_nonces.contains(fields["nonce"]) || fields["uri"] != request.target || fields["qop"] != "auth")
        return false;
    // The MD5 digest calculation for qop=auth. The password enters only here, while nc and cnonce
    // are used as the client sent them.
    const std::string ha1 = Md5Hex(m_authUser + ":" + m_authRealm + ":" + m_authPassword);
    const std::string ha2 = Md5Hex(request.method + ":" + fields["uri"]);
    const std::string expected
        = Md5Hex(ha1 + ":" + fields["nonce"] + ":" + fields["nc"] + ":" + fields["cnonce"] + ":auth:" + ha2);
    return fields["response"] == expected;
}

} // namespace tovi::test
