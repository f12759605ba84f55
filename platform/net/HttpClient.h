#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace tovi {

struct HttpTransfer;

struct HttpRequest {
    std::string server;
    std::uint16_t port = 80;
    std::string object;
    std::string user;
    std::string password;
    bool secure = false; ///< https
};

enum class HttpOutcome { NoResponse, Response }; // NoResponse = the "send failed" case

/// Why a transfer ended other than by the end of its body.
enum class HttpFailure {
    None,
    Cancelled,    ///< the caller's cancel flag was raised
    Aborted,      ///< application quit (AbortAll)
    RedirectLoop, ///< more redirects than allowed
    TimedOut,     ///< connect time-out, stall or the whole download's limit
    Other,        ///< could not connect, broken transfer, ...
    Certificate,  ///< the camera's TLS certificate was refused before anything was sent
    TooLarge,     ///< the body is over the cap: by its Content-Length (refused at once) or by its bytes
};

/// Why a camera's certificate was refused.
enum class TlsProblem {
    None,
    KeyChanged,       ///< another key than the one pinned for this host and port
    Expired,          ///< expired or not yet valid
    OtherName,        ///< names another host, and no key could be learnt
    UnknownAuthority, ///< signed by no authority in the trust store
    Other,            ///< any other failed handshake
};

/// How TLS peers are trusted: the system's store first; a certificate that is self-signed or
/// names another host is trusted on first use by pinning its public key (SHA-256, as libcurl's
/// "sha256//" + base64) for its host:port, and every later connection must show that key.
struct TlsTrust {
    std::string caFile; ///< tests: this authority file instead of the system's store
    /// The key pinned for "host:port", empty when none.
    std::function<std::string(const std::string& hostPort)> pinned;
    /// Pins a key learnt on first use; without it nothing is trusted on first use.
    std::function<void(const std::string& hostPort, const std::string& key)> pin;
};

/// What came back: the outcome as before, plus what a caller needs to tell the user why.
struct HttpResponse {
    HttpOutcome outcome = HttpOutcome::NoResponse;
    long status = 0;         ///< the last response's HTTP status, 0 when none
    std::string contentType; ///< the last response's Content-Type as sent, empty when none
    HttpFailure failure = HttpFailure::None;
    TlsProblem tls = TlsProblem::None;
    /// Plain HTTP reached a server that speaks TLS on that port: the address wants "https://".
    bool httpsExpected = false;
    /// The "host:port" a redirect led to when it is not the camera's own: the camera's
    /// credentials were not sent there. Empty when the answer came from the camera's address.
    std::string redirectedTo{};
    /// The key pinned on first use by this request ("sha256//" + base64), empty when none.
    std::string keyLearnt{};
};

using BodySink = std::function<void(const std::uint8_t* data, std::size_t size)>; // size 1..1024

/// Bounds that keep one camera from hanging a worker or filling the disk.
struct HttpLimits {
    std::chrono::milliseconds connectTimeout{20000};
    std::chrono::seconds stallTime{20};          ///< under 1 byte/s for this long ends a transfer
    std::size_t bodyCap = std::size_t{64} << 20; ///< bytes of one body
    /// one whole download; past it the transfer ends like a broken one (the bytes so far stay)
    std::chrono::milliseconds totalTime{60000};
};

/// One per worker, reused across cycles (keeps the connection alive).
class HttpClient final {
public:
    explicit HttpClient(const HttpLimits& limits = {}, TlsTrust trust = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    /// One blocking GET. Body pieces of at most 1024 bytes go to sink as they arrive; an
    /// exception from sink ends the transfer and is passed on to the caller.
    /// Response: a response came back (whatever its status); a transfer that breaks, stalls or
    /// passes the cap part-way ends like the end of the body (bytes so far delivered). A body
    /// whose Content-Length is over the cap ends after its first piece (TooLarge), unless that
    /// piece made it a stream.
    /// A raised cancel flag ends the transfer at its next progress call (a few ms), as at quit.
    HttpResponse Get(
        const HttpRequest& request, const BodySink& sink, const std::atomic<bool>* cancel = nullptr);

    // Inside a sink call, about the transfer in progress:
    /// The response's Content-Type, empty when none.
    std::string CurrentContentType() const;
    /// The body is an endless stream: no body cap and no overall limit (the stall limit stays);
    /// a raised cancel flag ends it, and so does keepOn returning false (asked at each progress
    /// call, at least once a second also while nothing comes); either ends it as Cancelled.
    void ContinueAsStream(const std::atomic<bool>* cancel, std::function<bool()> keepOn = {});
    /// More of the body has already arrived than the sink has been given.
    bool InputWaiting() const;

    /// Application quit: every transfer in flight in any client ends at once, later ones fail.
    static void AbortAll();

    const HttpLimits& Limits() const { return m_limits; }

    /// The public key a TLS server at host:port shows, as "sha256//" + base64, learnt by a
    /// handshake alone on a connection of its own (no request is sent); empty when none.
    std::string ProbeKey(const std::string& server, std::uint16_t port) const;

private:
    friend class HttpClientProbe; // tests and benchmarks undo AbortAll

    static void ResetAbort();
    void RememberScheme(const std::string& hostPort);
    /// Where a redirect's location leads from hop, with the hop's credentials; nullopt for
    /// nowhere this client goes.
    static std::optional<HttpRequest> RedirectOf(const HttpRequest& hop, const std::string& location);
    /// One hop with the pin of its own host and port, learning the key on first use.
    HttpResponse PerformTrusted(const HttpRequest& hop, HttpTransfer& transfer, std::string& keyLearnt);
    /// One hop as it is: a single request and its answer.
    HttpResponse Perform(const HttpRequest& hop, HttpTransfer& transfer, const std::string& pin);
    /// The handle's options for that request.
    void StartRequest(const HttpRequest& hop, HttpTransfer& transfer, const std::string& pin);
    /// The TLS checks of the next request: the pin alone, or the store and the name.
    void SetTrust(const std::string& pin);
    /// A TLS failure of result (a CURLcode) into response; how it may be answered into m_lastVerification.
    void ReadTlsOutcome(int result, HttpResponse& response);

    HttpLimits m_limits;
    TlsTrust m_trust;
    void* m_curl = nullptr;              // CURL*, kept: it holds the live connection and the auth state
    void* m_headers = nullptr;           // curl_slist* of the fixed request headers
    void* m_transfer = nullptr;          // the HttpTransfer of the Get in progress
    int m_lastSocket = -1;               // the socket libcurl opened last: the one a transfer reads
    int m_lastVerification = 0;          // how the last failed verification may be answered
    std::array<char, 256> m_errorText{}; // libcurl's words for the last failure (CURL_ERROR_SIZE)
    /// host:port -> the schemes still offered to a camera that has answered Digest: Basic, which
    /// shows the password to anyone on the way, is not offered to it again.
    std::map<std::string, unsigned long> m_schemes;
};

} // namespace tovi
