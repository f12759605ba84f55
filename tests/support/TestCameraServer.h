#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace tovi::test {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

/// One request as the server read it.
struct RecordedRequest {
    std::string method;
    std::string target;  ///< path with query, as sent
    std::string version; ///< "HTTP/1.0"
    HeaderList headers;  ///< in the order sent
    int connection = 0;  ///< 1 for the first connection the server accepted, and so on

    /// First header of that name (any case), or "" when there is none.
    std::string Header(std::string_view name) const;
    bool HasHeader(std::string_view name) const;
};

/// How a stream answer departs from the standard multipart/x-mixed-replace form.
enum class StreamDeviation {
    Standard,          ///< boundary=frame, "--frame" lines, part headers with Content-Length, CRLF
    DashedDeclared,    ///< boundary=--frame declared, "--frame" lines
    Quoted,            ///< boundary="frame"
    NoLength,          ///< parts without Content-Length
    NoFirstBoundary,   ///< the first part's headers come first
    BareLf,            ///< LF line ends
    BlankLines,        ///< blank lines between parts
    Chunked,           ///< HTTP/1.1 chunked transfer coding
    NoPartHeaders,     ///< boundary line, then the picture
    BoundaryInPicture, ///< the boundary text inside the picture (not at a line start), no lengths
    NotAPicture,       ///< an HTML part after each picture
    OverCap,           ///< a part of bodyCapForStreams + 1 bytes after each picture
    NoContentType,     ///< no Content-Type; the body starts with a boundary line
    Vlc,               ///< VLC's: application/octet-stream, CR LF before each boundary, lengths
};

/// Streams that can give no picture, as broken cameras and servers send them.
enum class BrokenStream {
    WrongBoundary, ///< boundary=frame declared, "--other" lines
    HtmlParts,     ///< every part an HTML page
    PartNeverEnds, ///< a part begun and filled for ever, no boundary after it
    NoBoundary,    ///< pictures back to back without any boundary line
    EndlessHeader, ///< a part's header line that never ends
    Claims10GB,    ///< a part whose Content-Length is 10 GB, then its bytes for ever
};
inline constexpr std::size_t kStreamOverCap = 96 * 1024;

/// What the server does with one request.
struct ScriptedAnswer {
    int status = 200;
    HeaderList headers; ///< besides Content-Length and Connection
    std::string body;
    bool sendContentLength = true;            ///< without it the body ends with the connection
    std::size_t pieceSize = 0;                ///< body written in pieces of this size (0: at once)
    std::chrono::milliseconds pieceDelay{0};  ///< pause before each piece
    std::chrono::milliseconds headerDelay{0}; ///< pause before the status line
    std::optional<std::size_t> resetAfter;    ///< reset the connection after this many body bytes
    bool neverAnswer = false;                 ///< read the request, then send nothing
    bool endlessBody = false;                 ///< repeat body (or filler) until the client goes
    bool closeAfter = false;                  ///< close even if keep-alive was asked
    bool noStatusLine = false;                ///< HTTP/0.9 style: the body bytes only, then close
    /// A stream: instead of body, each piece sent in turn after pieceDelay, then the connection
    /// closed (or the pieces again while repeatStream, until the client goes).
    std::vector<std::string> streamPieces;
    bool repeatStream = false;
    std::string streamLead; ///< sent once before the stream's pieces
    bool chunked = false;   ///< an HTTP/1.1 answer in chunked transfer coding

    static ScriptedAnswer Ok(std::string body, std::string contentType = "image/jpeg");
    static ScriptedAnswer Status(int status, std::string body);
    static ScriptedAnswer Redirect(const std::string& location, int status = 302);
    /// An MJPEG stream of the pictures, one every interval, endless unless `once`.
    static ScriptedAnswer Stream(const std::vector<std::string>& pictures, StreamDeviation deviation,
        std::chrono::milliseconds interval, bool once = false);
    /// A broken stream of that kind, its parts (where it has any) made of picture, endless.
    static ScriptedAnswer Broken(BrokenStream kind, const std::string& picture);
    /// A picture as Stream sends it (BoundaryInPicture adds a comment segment holding the text).
    static std::string StreamedPicture(const std::string& picture, StreamDeviation deviation);
};

enum class AuthScheme { None, Basic, Digest };

/// A scriptable HTTP server on 127.0.0.1 at a free port, standing in for a camera. Every
/// request is recorded; answers come from, in order: the queue of one-shot answers, the fixed
/// answers per path, the handler, else 404. Keep-alive is honoured for HTTP/1.0 requests that
/// ask for it. The destructor stops the server and joins all of its threads.
class TestCameraServer final {
public:
    using Handler = std::function<ScriptedAnswer(const RecordedRequest&)>;

    /// port 0: any free port.
    explicit TestCameraServer(std::uint16_t port = 0);
    ~TestCameraServer();
    TestCameraServer(const TestCameraServer&) = delete;
    TestCameraServer& operator=(const TestCameraServer&) = delete;

    std::uint16_t Port() const { return m_port; }
    /// "127.0.0.1:port", as a camera record holds the address.
    std::string Address() const;
    /// "http://127.0.0.1:port" + path.
    std::string Url(std::string_view path) const;

    void SetHandler(Handler handler);
    /// Fixed answer for a request target (path with query, exactly as sent).
    void Serve(const std::string& target, ScriptedAnswer answer);
    /// Answers the next request, whatever its target.
    void QueueAnswer(ScriptedAnswer answer);
    /// Every later request must authenticate; others get 401 with a challenge of that scheme.
    /// Digest is MD5 with qop=auth and nonces the server issued.
    void RequireAuth(AuthScheme scheme, std::string user, std::string password, std::string realm = "camera");

    std::vector<RecordedRequest> Requests() const;
    std::size_t RequestCount() const;
    int ConnectionCount() const;
    void ClearRequests();
    /// Waits (bounded) until at least count requests arrived.
    bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;

    /// Ends every connection and joins the threads; also done by the destructor.
    void Stop();

private:
    struct Connection {
        int fd = -1;
        std::thread thread;
        std::atomic<bool> done{false};
    };

    void AcceptLoop();
    void RunConnection(Connection& connection, int number);
    ScriptedAnswer Answer(const RecordedRequest& request);
    std::optional<ScriptedAnswer> Challenge(const RecordedRequest& request);
    bool CheckDigest(const RecordedRequest& request, const std::string& authorization);
    bool Send(Connection& connection, std::string_view bytes);
    bool Pause(std::chrono::milliseconds delay);
    void WaitForStop();
    void CloseConnection(Connection& connection, bool reset);
    void ReapFinished();

    std::uint16_t m_port = 0;
    int m_listenFd = -1;
    std::thread m_acceptThread;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    bool m_stopping = false;
    std::list<std::unique_ptr<Connection>> m_connections;
    int m_connectionCount = 0;
    std::vector<RecordedRequest> m_requests;
    std::deque<ScriptedAnswer> m_queue;
    std::map<std::string, ScriptedAnswer> m_fixed;
    Handler m_handler;
    AuthScheme m_authScheme = AuthScheme::None;
    std::string m_authUser, m_authPassword, m_authRealm;
    std::set<std::string> m_nonces;
};

} // namespace tovi::test
