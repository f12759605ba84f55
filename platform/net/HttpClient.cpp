#include "platform/net/HttpClient.h"

#include <algorithm>
#include <atomic>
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

struct Transfer {
    void* curl = nullptr; // CURL*
    const BodySink* sink = nullptr;
    std::size_t delivered = 0;
    std::size_t cap = 0;
    std::size_t unsent = 0; ///< bytes of libcurl's current write not yet given to the sink
    const std::atomic<bool>* cancel = nullptr;
    /// The whole download's end; a stream has none.
    std::optional<std::chrono::steady_clock::time_point> deadline;
    bool timedOut = false;
    bool lengthChecked = false;
    std::function<bool()> keepOn; // a stream's own end
    bool ended = false;           // keepOn said no
    bool tooLarge = false;
    std::exception_ptr failure; // thrown by the sink; must not cross libcurl's C frames
};

std::size_t OnWrite(char* data, std::size_t size, std::size_t count, void* context)
{
    auto* transfer = static_cast<Transfer*>(context);
    const std::size_t total = size * count;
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
                curl_easy_getinfo(
                    static_cast<CURL*>(transfer->curl), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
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
    auto* transfer = static_cast<Transfer*>(context);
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

HttpFailure FailureOf(CURLcode result, const Transfer& transfer)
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
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(curl, CURLOPT_UNRESTRICTED_AUTH, 0L);
    // Very old embedded servers send the picture without a status line; the decode decides.
    curl_easy_setopt(curl, CURLOPT_HTTP09_ALLOWED, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnWrite);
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

    const std::string origin = request.server + ":" + std::to_string(request.port);
    std::string pin = request.secure && m_trust.pinned ? m_trust.pinned(origin) : std::string();
    HttpResponse response = Perform(request, sink, cancel, pin);
    if (response.failure != HttpFailure::Certificate || !pin.empty()
        || m_lastVerification != static_cast<int>(Verification::FirstUse))
        return response;
    // The connection that failed: the camera's own, or the https one a redirect led to.
    const char* effective = nullptr;
    curl_easy_getinfo(static_cast<CURL*>(m_curl), CURLINFO_EFFECTIVE_URL, &effective);
    const std::optional<SplitUrlResult> failed = SplitUrl(effective ? effective : "");
    if (!failed || !failed->secure)
        return response;
    const std::string hostPort = failed->server + ":" + std::to_string(failed->port);
    pin = m_trust.pinned ? m_trust.pinned(hostPort) : std::string();
    if (pin.empty()) {
        if (!m_trust.pin)
            return response;
        // Trust on first use: the key is learnt by a handshake that sends nothing, and the
        // request (with its credentials) goes only over a connection that shows that very key.
        pin = ProbeKey(failed->server, failed->port);
        if (pin.empty())
            return response;
        m_trust.pin(hostPort, pin);
    }
    return Perform(request, sink, cancel, pin);
}

HttpResponse HttpClient::Perform(
    const HttpRequest& request, const BodySink& sink, const std::atomic<bool>* cancel, const std::string& pin)
{
    auto* curl = static_cast<CURL*>(m_curl);
    const std::string hostPort = request.server + ":" + std::to_string(request.port);
    const std::string url = (request.secure ? "https://" : "http://") + hostPort + request.object;
    const auto known = m_schemes.find(hostPort);

    Transfer transfer;
    transfer.curl = curl;
    transfer.sink = &sink;
    transfer.cap = m_limits.bodyCap;
    transfer.cancel = cancel;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // The handle remembers the scheme a camera asked for and answers it straight away on
    // later requests (Basic sent at once, Digest with its nonce and a new count), so only the
    // first frame costs a 401; a camera that moves to a stronger scheme is still understood.
    curl_easy_setopt(curl, CURLOPT_HTTPAUTH, known != m_schemes.end() ? known->second : CURLAUTH_ANY);
    curl_easy_setopt(curl, CURLOPT_USERNAME, request.user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, request.password.c_str());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_limits.connectTimeout.count()));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(m_limits.stallTime.count()));
    // A camera that drips just fast enough to pass the stall check would otherwise hold its
    // tile until the cap, which at a byte a second takes years. Checked at each progress call
    // (at least once a second), so that a body found to be a stream can lift it.
    transfer.deadline = std::chrono::steady_clock::now() + m_limits.totalTime;
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    // A pinned key is the whole trust in that camera; otherwise the store and the name decide.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, pin.empty() ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, pin.empty() ? 2L : 0L);
    curl_easy_setopt(curl, CURLOPT_PINNEDPUBLICKEY, pin.empty() ? nullptr : pin.c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, m_trust.caFile.empty() ? nullptr : m_trust.caFile.c_str());

    m_errorText.fill('\0');
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, m_errorText.data());
    m_transfer = &transfer;
    const CURLcode result = curl_easy_perform(curl);
    m_transfer = nullptr;
    HttpResponse response;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    const long status = response.status;
    const char* contentType = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK && contentType)
        response.contentType = contentType;
    response.failure = FailureOf(result, transfer);
    m_lastVerification = static_cast<int>(Verification::Passed);
    if (result == CURLE_SSL_PINNEDPUBKEYNOTMATCH) {
        response.failure = HttpFailure::Certificate;
        response.tls = TlsProblem::KeyChanged;
    } else if (result == CURLE_PEER_FAILED_VERIFICATION) {
        long verifyResult = 0;
        curl_easy_getinfo(curl, CURLINFO_SSL_VERIFYRESULT, &verifyResult);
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
    // The camera's password stays in the handle no longer than its request.
    curl_easy_setopt(curl, CURLOPT_USERNAME, nullptr);
    curl_easy_setopt(curl, CURLOPT_PASSWORD, nullptr);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, nullptr);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, nullptr);
    if (transfer.failure)
        std::rethrow_exception(transfer.failure);
    if (status != 401)
        RememberScheme(hostPort);

    // Bytes without a status line are an answer too, also when their transfer breaks.
    response.outcome = result == CURLE_OK || status > 0 || transfer.delivered > 0 ? HttpOutcome::Response
                                                                                  : HttpOutcome::NoResponse;
    return response;
}

std::string HttpClient::ProbeKey(const std::string& server, std::uint16_t port) const
{
    if (!IsPlainHost(server) || g_abort.load())
        return {};
    CURL* probe = curl_easy_init();
    if (!probe)
        return {};
    const std::string url = "https://" + server + ":" + std::to_string(port) + "/";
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
    auto* transfer = static_cast<Transfer*>(m_transfer);
    if (!transfer)
        return;
    transfer->cap = SIZE_MAX;
    transfer->deadline.reset();
    transfer->cancel = cancel;
    transfer->keepOn = std::move(keepOn);
}

bool HttpClient::InputWaiting() const
{
    const auto* transfer = static_cast<const Transfer*>(m_transfer);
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
