#include "platform/net/HttpClient.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <exception>
#include <mutex>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/sha.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <optional>
#include <set>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <curl/curl.h>

#include "platform/net/UrlSplit.h"

namespace tovi {

// One Get in progress, over all its hops; the callbacks' context.
struct HttpTransfer {
    CURL* curl = nullptr;
    const BodySink* sink = nullptr;
    std::size_t delivered = 0;
    std::size_t cap = 0;
    std::size_t unsent = 0; ///< bytes of libcurl's current write not yet given to the sink
    const std::atomic<bool>* cancel = nullptr;
    /// The whole download's end, over every redirect; a stream has none.
    std::optional<std::chrono::steady_clock::time_point> deadline;
    bool timedOut = false;
    bool lengthChecked = false;
    std::function<bool()> keepOn; // a stream's own end
    bool ended = false;           // keepOn said no
    bool tooLarge = false;
    std::exception_ptr failure; // thrown by the sink; must not cross libcurl's C frames
    // Of the hop in progress:
    bool credentials = true; ///< the camera's user and password go with it
    bool bodyStarted = false;
    std::string location;      ///< the Location the response in progress names, empty for none
    bool redirectPage = false; ///< the body of a redirect, which nobody is given
    std::string head;          ///< the body's first bytes, to tell a TLS server's answer
};

namespace {

constexpr std::size_t kPieceSize = 1024;
constexpr long kMaxRedirects = 5;

std::atomic<bool> g_abort{false};

// Every socket libcurl opens, so that AbortAll can wake a transfer blocked in poll at once
// instead of at its next progress call. Closing happens under the same lock, so a socket
// number is never shut down after it was handed to someone else.
std::mutex g_socketsMutex;
std::set<curl_socket_t> g_sockets;

void InitCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

curl_socket_t OpenSocket(void* lastSocket, curlsocktype, curl_sockaddr* address)
{
    const int fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (fd < 0)
        return CURL_SOCKET_BAD;
    if (lastSocket)
        *static_cast<int*>(lastSocket) = fd;
    std::lock_guard lock(g_socketsMutex);
    g_sockets.insert(fd);
    if (g_abort.load())
        ::shutdown(fd, SHUT_RDWR);
    return fd;
}

int CloseSocket(void*, curl_socket_t fd)
{
    std::lock_guard lock(g_socketsMutex);
    g_sockets.erase(fd);
    return ::close(fd);
}

// A host as the splitter passes it: nothing that could turn the URL into another one.
bool IsPlainHost(const std::string& host)
{
    return !host.empty() && std::none_of(host.begin(), host.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u >= 0x7f || c == '/' || c == '?' || c == '#' || c == '@' || c == '\\';
    });
}

bool IsPlainObject(const std::string& object)
{
    return !object.empty() && object.front() == '/' && std::none_of(object.begin(), object.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u >= 0x7f || c == '#';
    });
}

// The scheme libcurl picks among those offered, strongest first.
unsigned long StrongestScheme(unsigned long offered)
{
    for (unsigned long scheme : {CURLAUTH_NEGOTIATE, CURLAUTH_NTLM, CURLAUTH_DIGEST, CURLAUTH_BASIC}) {
        if (offered & scheme)
            return scheme;
    }
    return 0;
}

constexpr std::size_t kHeadSize = 512;

// The first write of a hop: a redirect's own page is dropped (the page it names follows).
void StartBody(HttpTransfer& transfer)
{
    transfer.bodyStarted = true;
    long status = 0;
    curl_easy_getinfo(transfer.curl, CURLINFO_RESPONSE_CODE, &status);
    transfer.redirectPage = status >= 300 && status <= 399 && !transfer.location.empty();
}

// libcurl tells where a redirect leads only when the transfer is over (and not at all after an
// authentication round), and its body comes before: the header is read here.
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* context)
{
    auto* transfer = static_cast<HttpTransfer*>(context);
    const std::string_view line(data, size * count);
    const auto startsWith = [&line](std::string_view prefix) {
        return line.size() >= prefix.size()
            && std::equal(prefix.begin(), prefix.end(), line.begin(),
                [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
    };
    constexpr std::string_view kLocation = "location:";
    if (startsWith("http/")) {
        transfer->location.clear(); // a new response: a 401's challenge before the real answer
    } else if (startsWith(kLocation)) {
        std::string_view value = line.substr(kLocation.size());
        while (!value.empty() && std::isspace(static_cast<unsigned char>(value.front())))
            value.remove_prefix(1);
        while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back())))
            value.remove_suffix(1);
        transfer->location = value;
    }
    return size * count;
}

std::size_t OnWrite(char* data, std::size_t size, std::size_t count, void* context)
{
    auto* transfer = static_cast<HttpTransfer*>(context);
    const std::size_t total = size * count;
    if (!transfer->bodyStarted)
        StartBody(*transfer);
    if (transfer->redirectPage)
        return total;
    transfer->head.append(data, std::min(total, kHeadSize - transfer->head.size()));
    const std::size_t take = std::min(total, transfer->cap - transfer->delivered);
    try {
        for (std::size_t offset = 0; offset < take; offset += kPieceSize) {
            const std::size_t piece = std::min(kPieceSize, take - offset);
            transfer->unsent = take - offset - piece;
            if (*transfer->sink)
                (*transfer->sink)(reinterpret_cast<const std::uint8_t*>(data) + offset, piece);
            // A body that says it is over the cap is not read to the cap first. Its first piece
            // has been given: it may have made the body a stream, which has no cap.
            if (!transfer->lengthChecked) {
                transfer->lengthChecked = true;
                curl_off_t length = -1;
                curl_easy_getinfo(transfer->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
                if (length > 0 && static_cast<std::uint64_t>(length) > transfer->cap) {
                    transfer->tooLarge = true;
                    transfer->delivered += piece;
                    return 0;
                }
            }
        }
    } catch (...) {
        transfer->failure = std::current_exception();
        return 0;
    }
    transfer->delivered += take;
    if (take < total)
        transfer->tooLarge = true;
    return take == total ? total : 0; // short count: past the cap, the transfer ends here
}

int OnProgress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* transfer = static_cast<HttpTransfer*>(context);
    if (transfer && transfer->keepOn && !transfer->ended) {
        try {
            transfer->ended = !transfer->keepOn();
        } catch (...) {
            transfer->failure = std::current_exception();
            transfer->ended = true;
        }
    }
    const bool cancelled = transfer && ((transfer->cancel && transfer->cancel->load()) || transfer->ended);
    if (transfer && transfer->deadline && std::chrono::steady_clock::now() >= *transfer->deadline)
        transfer->timedOut = true;
    return g_abort.load() || cancelled || (transfer && transfer->timedOut) ? 1 : 0;
}

HttpFailure FailureOf(CURLcode result, const HttpTransfer& transfer)
{
    switch (result) {
    case CURLE_OK:
        return HttpFailure::None;
    case CURLE_ABORTED_BY_CALLBACK:
        if (transfer.timedOut)
            return HttpFailure::TimedOut;
        return (transfer.cancel && transfer.cancel->load()) || transfer.ended ? HttpFailure::Cancelled
                                                                              : HttpFailure::Aborted;
    case CURLE_TOO_MANY_REDIRECTS:
        return HttpFailure::RedirectLoop;
    case CURLE_WRITE_ERROR:
        return transfer.tooLarge ? HttpFailure::TooLarge : HttpFailure::Other;
    case CURLE_OPERATION_TIMEDOUT:
        return HttpFailure::TimedOut;
    default:
        return HttpFailure::Other;
    }
}

// "sha256//" + base64 of the SHA-256 of a PEM certificate's public key, as libcurl pins it.
std::string KeyOfCertificate(const std::string& pem)
{
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    X509* certificate = bio ? PEM_read_bio_X509(bio, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(bio);
    if (!certificate)
        return {};
    std::string key;
    unsigned char* der = nullptr;
    const int length = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(certificate), &der);
    if (length > 0) {
        unsigned char digest[SHA256_DIGEST_LENGTH];
        SHA256(der, static_cast<std::size_t>(length), digest);
        unsigned char text[4 * ((SHA256_DIGEST_LENGTH + 2) / 3) + 1];
        const int written = EVP_EncodeBlock(text, digest, SHA256_DIGEST_LENGTH);
        key = "sha256//"
            + std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(written));
    }
    OPENSSL_free(der);
    X509_free(certificate);
    return key;
}

enum class Verification { Passed, FirstUse, Refused };

// A failed verification: what the user is told, and whether a pin may stand in for it (a
// self-signed certificate, or one that names another host: a camera reached by its address).
Verification ClassifyVerification(long verifyResult, TlsProblem& problem)
{
    switch (verifyResult) {
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        problem = TlsProblem::UnknownAuthority;
        return Verification::FirstUse;
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        problem = TlsProblem::OtherName;
        return Verification::FirstUse;
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
        problem = TlsProblem::Expired;
        return Verification::Refused;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        problem = TlsProblem::UnknownAuthority;
        return Verification::Refused;
    default:
        problem = TlsProblem::Other;
        return Verification::Refused;
    }
}

// Plain HTTP sent to a port that speaks TLS: nginx's and Apache's 400 pages say so; a bare TLS
// server answers with a TLS record (an alert or a handshake), taken for a body without a status
// line.
bool IsTlsServersAnswer(long status, const std::string& head)
{
    if (status == 400)
        return head.find("plain HTTP request was sent to HTTPS port") != std::string::npos
            || head.find("speaking plain HTTP to an SSL-enabled server port") != std::string::npos;
    return status == 0 && head.size() >= 3 && (head[0] == '\x15' || head[0] == '\x16') && head[1] == '\x03'
        && static_cast<unsigned char>(head[2]) <= 4;
}

std::string HostPortOf(const std::string& server, std::uint16_t port)
{
    return server + ":" + std::to_string(port);
}

} // namespace

HttpClient::HttpClient(const HttpLimits& limits, TlsTrust trust)
    : m_limits(limits)
    , m_trust(std::move(trust))
{
    InitCurlOnce();
    CURL* curl = curl_easy_init();
    m_curl = curl;
    if (!curl)
        return;
    curl_slist* headers = nullptr;
    for (const char* header :
        {"Accept: */*", "Pragma: no-cache", "Cache-Control: no-cache", "Connection: keep-alive"})
        headers = curl_slist_append(headers, header);
    m_headers = headers;

    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Tovi+");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed here, hop by hop, each with the pin of its own host and port.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Cameras behind a web server may get their pictures compressed; the cap counts decoded bytes.
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    // Very old embedded servers send the picture without a status line; the decode decides.
    curl_easy_setopt(curl, CURLOPT_HTTP09_ALLOWED, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnWrite);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, &OpenSocket);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, &m_lastSocket);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, &CloseSocket);
}

HttpClient::~HttpClient()
{
    if (m_curl)
        curl_easy_cleanup(static_cast<CURL*>(m_curl));
    curl_slist_free_all(static_cast<curl_slist*>(m_headers));
}

HttpResponse HttpClient::Get(
    const HttpRequest& request, const BodySink& sink, const std::atomic<bool>* cancel)
{
    if (!m_curl || !IsPlainHost(request.server) || !IsPlainObject(request.object))
        return {HttpOutcome::NoResponse, 0, {}, HttpFailure::Other};
    if (g_abort.load())
        return {HttpOutcome::NoResponse, 0, {}, HttpFailure::Aborted};

    HttpTransfer transfer;
    transfer.curl = static_cast<CURL*>(m_curl);
    transfer.sink = &sink;
    transfer.cap = m_limits.bodyCap;
    transfer.cancel = cancel;
    // A camera that drips just fast enough to pass the stall check would otherwise hold its
    // tile until the cap, which at a byte a second takes years. Checked at each progress call
    // (at least once a second), so that a body found to be a stream can lift it.
    transfer.deadline = std::chrono::steady_clock::now() + m_limits.totalTime;
    HttpRequest hop = request;
    std::string keyLearnt;
    for (long redirects = 0;; ++redirects) {
        // Credentials go to the camera's own scheme, host and port only, never where it sends us.
        const bool own
            = hop.secure == request.secure && hop.server == request.server && hop.port == request.port;
        transfer.credentials = own;
        HttpResponse response = PerformTrusted(hop, transfer, keyLearnt);
        response.keyLearnt = keyLearnt;
        if (!own)
            response.redirectedTo = HostPortOf(hop.server, hop.port);
        const bool redirect = response.status >= 300 && response.status <= 399 && !transfer.location.empty();
        const std::optional<HttpRequest> next = redirect ? RedirectOf(hop, transfer.location) : std::nullopt;
        if (!next || response.failure != HttpFailure::None)
            return response;
        if (redirects == kMaxRedirects) {
            response.failure = HttpFailure::RedirectLoop;
            return response;
        }
        hop = *next;
    }
}

std::optional<HttpRequest> HttpClient::RedirectOf(const HttpRequest& hop, const std::string& location)
{
    // The Location, also a relative one, read against the hop's own address.
    CURLU* url = curl_url();
    const std::string base
        = (hop.secure ? "https://" : "http://") + HostPortOf(hop.server, hop.port) + hop.object;
    char* resolved = nullptr;
    std::string target;
    if (url && curl_url_set(url, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK
        && curl_url_set(url, CURLUPART_URL, location.c_str(), 0) == CURLUE_OK
        && curl_url_get(url, CURLUPART_URL, &resolved, 0) == CURLUE_OK)
        target = resolved;
    curl_free(resolved);
    curl_url_cleanup(url);
    // Only http and https, and only to what the splitter accepts: file://, ftp:// end here.
    const std::optional<SplitUrlResult> split = SplitUrl(target);
    if (!split)
        return std::nullopt;
    HttpRequest next = hop;
    next.server = split->server;
    next.port = split->port;
    next.object = split->object;
    next.secure = split->secure;
    return next;
}

HttpResponse HttpClient::PerformTrusted(
    const HttpRequest& hop, HttpTransfer& transfer, std::string& keyLearnt)
{
    const std::string hostPort = HostPortOf(hop.server, hop.port);
    std::string pin = hop.secure && m_trust.pinned ? m_trust.pinned(hostPort) : std::string();
    HttpResponse response = Perform(hop, transfer, pin);
    if (response.failure != HttpFailure::Certificate || !pin.empty() || !m_trust.pin
        || m_lastVerification != static_cast<int>(Verification::FirstUse))
        return response;
    // Trust on first use: the key is learnt by a handshake that sends nothing, and the request
    // (with its credentials) goes only over a connection that shows that very key.
    pin = ProbeKey(hop.server, hop.port);
    if (pin.empty())
        return response;
    m_trust.pin(hostPort, pin);
    keyLearnt = pin;
    return Perform(hop, transfer, pin);
}

HttpResponse HttpClient::Perform(const HttpRequest& hop, HttpTransfer& transfer, const std::string& pin)
{
    auto* curl = static_cast<CURL*>(m_curl);
    const std::string hostPort = HostPortOf(hop.server, hop.port);
    StartRequest(hop, transfer, pin);
    m_transfer = &transfer;
    const CURLcode result = curl_easy_perform(curl);
    m_transfer = nullptr;
    HttpResponse response;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    const char* contentType = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK && contentType)
        response.contentType = contentType;
    response.failure = FailureOf(result, transfer);
    ReadTlsOutcome(result, response);
    response.httpsExpected = !hop.secure && IsTlsServersAnswer(response.status, transfer.head);
    // The camera's password stays in the handle no longer than its request.
    for (const CURLoption option :
        {CURLOPT_USERNAME, CURLOPT_PASSWORD, CURLOPT_WRITEDATA, CURLOPT_HEADERDATA, CURLOPT_XFERINFODATA})
        curl_easy_setopt(curl, option, nullptr);
    if (transfer.failure)
        std::rethrow_exception(transfer.failure);
    if (response.status != 401)
        RememberScheme(hostPort);
    // Bytes without a status line are an answer too, also when their transfer breaks.
    response.outcome = result == CURLE_OK || response.status > 0 || transfer.delivered > 0
        ? HttpOutcome::Response
        : HttpOutcome::NoResponse;
    return response;
}

void HttpClient::StartRequest(const HttpRequest& hop, HttpTransfer& transfer, const std::string& pin)
{
    auto* curl = static_cast<CURL*>(m_curl);
    const std::string hostPort = HostPortOf(hop.server, hop.port);
    const std::string url = (hop.secure ? "https://" : "http://") + hostPort + hop.object;
    const auto known = m_schemes.find(hostPort);
    transfer.bodyStarted = transfer.redirectPage = false;
    transfer.location.clear();
    transfer.head.clear();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // The handle remembers the scheme a camera asked for and answers it straight away on
    // later requests (Basic sent at once, Digest with its nonce and a new count), so only the
    // first frame costs a 401; a camera that moves to a stronger scheme is still understood.
    curl_easy_setopt(curl, CURLOPT_HTTPAUTH, known != m_schemes.end() ? known->second : CURLAUTH_ANY);
    curl_easy_setopt(curl, CURLOPT_USERNAME, transfer.credentials ? hop.user.c_str() : nullptr);
    curl_easy_setopt(curl, CURLOPT_PASSWORD, transfer.credentials ? hop.password.c_str() : nullptr);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_limits.connectTimeout.count()));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(m_limits.stallTime.count()));
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    SetTrust(pin);
    m_errorText.fill('\0');
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, m_errorText.data());
}

void HttpClient::SetTrust(const std::string& pin)
{
    auto* curl = static_cast<CURL*>(m_curl);
    // A pinned key is the whole trust in that camera; otherwise the store and the name decide.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, pin.empty() ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, pin.empty() ? 2L : 0L);
    curl_easy_setopt(curl, CURLOPT_PINNEDPUBLICKEY, pin.empty() ? nullptr : pin.c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, m_trust.caFile.empty() ? nullptr : m_trust.caFile.c_str());
}

void HttpClient::ReadTlsOutcome(int result, HttpResponse& response)
{
    m_lastVerification = static_cast<int>(Verification::Passed);
    if (result == CURLE_SSL_PINNEDPUBKEYNOTMATCH) {
        response.failure = HttpFailure::Certificate;
        response.tls = TlsProblem::KeyChanged;
    } else if (result == CURLE_PEER_FAILED_VERIFICATION) {
        long verifyResult = 0;
        curl_easy_getinfo(static_cast<CURL*>(m_curl), CURLINFO_SSL_VERIFYRESULT, &verifyResult);
        response.failure = HttpFailure::Certificate;
        // libcurl's own check of the name leaves no verify code of the library's (or "unspecified").
        const bool nameFailed = (verifyResult == X509_V_OK || verifyResult == X509_V_ERR_UNSPECIFIED)
            && std::string_view(m_errorText.data()).find("match") != std::string_view::npos;
        m_lastVerification = static_cast<int>(
            ClassifyVerification(nameFailed ? X509_V_ERR_HOSTNAME_MISMATCH : verifyResult, response.tls));
    } else if (result == CURLE_SSL_CONNECT_ERROR || result == CURLE_SSL_CERTPROBLEM) {
        response.failure = HttpFailure::Certificate;
        response.tls = TlsProblem::Other;
    }
}

std::string HttpClient::ProbeKey(const std::string& server, std::uint16_t port) const
{
    if (!IsPlainHost(server) || g_abort.load())
        return {};
    CURL* probe = curl_easy_init();
    if (!probe)
        return {};
    const std::string url = "https://" + HostPortOf(server, port) + "/";
    int socket = -1;
    curl_easy_setopt(probe, CURLOPT_URL, url.c_str());
    curl_easy_setopt(probe, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(probe, CURLOPT_CONNECT_ONLY, 1L); // the handshake, then nothing
    curl_easy_setopt(probe, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(probe, CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(probe, CURLOPT_CERTINFO, 1L);
    curl_easy_setopt(probe, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_limits.connectTimeout.count()));
    curl_easy_setopt(probe, CURLOPT_OPENSOCKETFUNCTION, &OpenSocket);
    curl_easy_setopt(probe, CURLOPT_OPENSOCKETDATA, &socket);
    curl_easy_setopt(probe, CURLOPT_CLOSESOCKETFUNCTION, &CloseSocket);
    std::string key;
    curl_certinfo* chain = nullptr;
    if (curl_easy_perform(probe) == CURLE_OK
        && curl_easy_getinfo(probe, CURLINFO_CERTINFO, &chain) == CURLE_OK && chain
        && chain->num_of_certs > 0) {
        for (const curl_slist* field = chain->certinfo[0]; field; field = field->next) {
            const std::string_view text(field->data);
            if (text.substr(0, 5) == "Cert:")
                key = KeyOfCertificate(std::string(text.substr(5)));
        }
    }
    curl_easy_cleanup(probe);
    return key;
}

std::string HttpClient::CurrentContentType() const
{
    const char* contentType = nullptr;
    if (m_transfer
        && curl_easy_getinfo(static_cast<CURL*>(m_curl), CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK
        && contentType)
        return contentType;
    return {};
}

void HttpClient::ContinueAsStream(const std::atomic<bool>* cancel, std::function<bool()> keepOn)
{
    auto* transfer = static_cast<HttpTransfer*>(m_transfer);
    if (!transfer)
        return;
    transfer->cap = SIZE_MAX;
    transfer->deadline.reset();
    transfer->cancel = cancel;
    transfer->keepOn = std::move(keepOn);
}

bool HttpClient::InputWaiting() const
{
    const auto* transfer = static_cast<const HttpTransfer*>(m_transfer);
    if (!transfer)
        return false;
    if (transfer->unsent > 0)
        return true;
    int waiting = 0;
    return m_lastSocket >= 0 && ::ioctl(m_lastSocket, FIONREAD, &waiting) == 0 && waiting > 0;
}

void HttpClient::RememberScheme(const std::string& hostPort)
{
    long offered = 0;
    curl_easy_getinfo(static_cast<CURL*>(m_curl), CURLINFO_HTTPAUTH_AVAIL, &offered);
    unsigned long wanted = CURLAUTH_ANY;
    if (const auto known = m_schemes.find(hostPort); known != m_schemes.end())
        wanted = known->second;
    const unsigned long used = StrongestScheme(static_cast<unsigned long>(offered) & wanted);
    if (used != 0 && used != CURLAUTH_BASIC)
        m_schemes[hostPort] = CURLAUTH_ANY & ~CURLAUTH_BASIC;
}

void HttpClient::AbortAll()
{
    g_abort.store(true);
    std::lock_guard lock(g_socketsMutex);
    for (curl_socket_t fd : g_sockets)
        ::shutdown(fd, SHUT_RDWR);
}

void HttpClient::ResetAbort()
{
    g_abort.store(false);
}

} // namespace tovi
