/*
 * Drives HttpClient against a scripted camera server on the loopback address, and in one test
 * against nginx. A test scripts an answer for a path, fetches it through the fixture's helpers,
 * which gather the delivered pieces in a Received, and then compares the outcome, the bytes and
 * what the server saw. Response means that something came back, even an error page or a cut-off
 * body; the failure field tells why a transfer ended early. Request and connection counts prove
 * what a body cannot show, such as reuse and remembered logins. The abort switch is process-wide,
 * so the fixture resets it around each test.
 */
#include "platform/net/HttpClient.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <netinet/in.h>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include "tests/support/HttpClientProbe.h"
#include "tests/support/JpegSamples.h"
#include "tests/support/NginxFixture.h"
#include "tests/support/TestCameraServer.h"
#include "tests/support/store/TempDir.h"

namespace tovi {
namespace {

using namespace std::chrono_literals;
using test::AuthScheme;
using test::ScriptedAnswer;
using test::TestCameraServer;
using Clock = std::chrono::steady_clock;

// What the sink was given during one request. Nothing clears it, so a second fetch into the same
// object would append to the first body.
struct Received {
    std::string body;
    std::size_t pieces = 0;
    std::size_t largestPiece = 0;
    // Starts at the largest value so that the first piece replaces it; it says nothing while
    // pieces is 0.
    std::size_t smallestPiece = SIZE_MAX;
};

// The fixed seed gives the same bytes on each run. Random content makes a lost, doubled or
// misplaced piece show up in a comparison, and it hardly compresses, which the gzip test relies
// on.
std::string RandomBytes(std::size_t size, unsigned seed = 7)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xff);
    return bytes;
}

HttpRequest RequestTo(
    const TestCameraServer& server, std::string object, std::string user = {}, std::string password = {})
{
    return HttpRequest{"127.0.0.1", server.Port(), std::move(object), std::move(user), std::move(password)};
}

// Each test gets a fresh client with default limits and a fresh server, so no connection or login
// carries over. Tests that need other limits make their own client and use the static helpers.
class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Tests speak to 127.0.0.1 only; a proxy from the environment must not take them elsewhere.
        ::setenv("no_proxy", "*", 1);
        HttpClientProbe::ResetAbort();
    }
    void TearDown() override { HttpClientProbe::ResetAbort(); }

    HttpOutcome Fetch(const HttpRequest& request, Received& received)
    {
        return Fetch(m_client, request, received);
    }

    static HttpOutcome Fetch(HttpClient& client, const HttpRequest& request, Received& received)
    {
        return FetchResponse(client, request, received).outcome;
    }

    // The sink writes into received while Get runs, so the object must live until the call
    // returns. The optional flag lets another thread end this one transfer.
    static HttpResponse FetchResponse(HttpClient& client, const HttpRequest& request, Received& received,
        const std::atomic<bool>* cancel = nullptr)
    {
        return client.Get(
            request,
            [&](const std::uint8_t* data, std::size_t size) {
                received.body.append(reinterpret_cast<const char*>(data), size);
                ++received.pieces;
                received.largestPiece = std::max(received.largestPiece, size);
                received.smallestPiece = std::min(received.smallestPiece, size);
            },
            cancel);
    }

    HttpClient m_client;
    TestCameraServer m_server;
};

TEST_F(HttpClientTest, SendsOneHttp10GetWithTheFixedHeadersToTheGivenPort)
{
    m_server.Serve("/snap.jpg?res=1", ScriptedAnswer::Ok("picture"));
    Received received;
    ASSERT_EQ(Fetch(RequestTo(m_server, "/snap.jpg?res=1"), received), HttpOutcome::Response);
    EXPECT_EQ(received.body, "picture");

    const auto requests = m_server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests.front();
    // The target has to arrive with its query intact, as cameras take their settings there.
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/snap.jpg?res=1");
    EXPECT_EQ(request.version, "HTTP/1.0");
    EXPECT_EQ(request.Header("Host"), m_server.Address());
    EXPECT_EQ(request.Header("Accept"), "*/*");
    EXPECT_EQ(request.Header("User-Agent"), "Tovi+");
    EXPECT_EQ(request.Header("Pragma"), "no-cache");
    EXPECT_EQ(request.Header("Cache-Control"), "no-cache");
    // HTTP/1.0 closes the connection after an answer unless asked otherwise, so reuse between
    // frames depends on this header.
    EXPECT_EQ(request.Header("Connection"), "keep-alive");
    EXPECT_FALSE(request.HasHeader("Authorization"));
}

// The body's size and the size of the pieces the server sends it in, which need not match the
// pieces the sink receives.
struct BodyCase {
    std::size_t size;
    std::size_t serverPiece;
};

class HttpClientBodyTest : public HttpClientTest, public ::testing::WithParamInterface<BodyCase> { };

TEST_P(HttpClientBodyTest, DeliversTheWholeBodyInPiecesOfAtMost1024Bytes)
{
    const std::string body = RandomBytes(GetParam().size);
    ScriptedAnswer answer = ScriptedAnswer::Ok(body);
    answer.pieceSize = GetParam().serverPiece;
    m_server.Serve("/a.jpg", answer);
    Received received;
    ASSERT_EQ(Fetch(RequestTo(m_server, "/a.jpg"), received), HttpOutcome::Response);
    EXPECT_EQ(received.body, body);
    // The sink is not called at all for an empty body, and at least once for a body with content.
    EXPECT_EQ(received.pieces == 0, body.empty());
    EXPECT_LE(received.largestPiece, 1024u);
    if (received.pieces > 0) {
        EXPECT_GE(received.smallestPiece, 1u);
    }
}

// 1024 bytes just fit one piece and 1025 need a second. Server pieces of 333 bytes stay below the
// limit, while those of 4000 have to be split.
INSTANTIATE_TEST_SUITE_P(Sizes, HttpClientBodyTest,
    ::testing::Values(BodyCase{0, 0}, BodyCase{1, 0}, BodyCase{1024, 0}, BodyCase{1025, 0},
        BodyCase{300'000, 0}, BodyCase{5000, 333}, BodyCase{5000, 4000}));

class HttpClientStatusTest : public HttpClientTest, public ::testing::WithParamInterface<int> { };

// To the client an error status is still an answer: the outcome is Response and the page is
// delivered like a picture. Telling them apart is left to the caller, by status or content.
TEST_P(HttpClientStatusTest, AnErrorStatusIsAResponseWithItsBody)
{
    m_server.Serve("/missing.jpg", ScriptedAnswer::Status(GetParam(), "<html>error page</html>"));
    Received received;
    EXPECT_EQ(Fetch(RequestTo(m_server, "/missing.jpg"), received), HttpOutcome::Response);
    EXPECT_EQ(received.body, "<html>error page</html>");
}

INSTANTIATE_TEST_SUITE_P(Statuses, HttpClientStatusTest, ::testing::Values(401, 403, 404, 500));

TEST_F(HttpClientTest, TheResponseTellsItsStatusItsContentTypeAndWhyItEnded)
{
    m_server.Serve("/a.jpg", ScriptedAnswer::Ok("\xff\xd8 picture", "image/jpeg"));
    m_server.Serve("/page", ScriptedAnswer::Status(403, "<html>no</html>"));
    m_server.Serve("/loop", ScriptedAnswer::Redirect("/loop"));
    // An empty contentType in a row means that it is not compared. The loop row shows that outcome
    // and failure are separate: the last 302 still counts as a Response, while failure tells that
    // the redirects were given up.
    struct Case {
        const char* object;
        long status;
        const char* contentType;
        HttpFailure failure;
    };
    for (const Case& c : {Case{"/a.jpg", 200, "image/jpeg", HttpFailure::None},
             Case{"/page", 403, "", HttpFailure::None}, Case{"/loop", 302, "", HttpFailure::RedirectLoop}}) {
        Received received;
        const HttpResponse response = FetchResponse(m_client, RequestTo(m_server, c.object), received);
        EXPECT_EQ(response.outcome, HttpOutcome::Response) << c.object;
        EXPECT_EQ(response.status, c.status) << c.object;
        if (*c.contentType) {
            EXPECT_EQ(response.contentType, c.contentType) << c.object;
        }
        EXPECT_EQ(response.failure, c.failure) << c.object;
    }
}

TEST_F(HttpClientTest, ARaisedCancelFlagEndsAnEndlessBody)
{
    ScriptedAnswer endless = ScriptedAnswer::Ok("0123456789");
    endless.endlessBody = true;
    endless.pieceSize = 512;
    endless.pieceDelay = std::chrono::milliseconds(1);
    m_server.Serve("/endless", endless);
    std::atomic<bool> cancel{false};
    Received received;
    // Get blocks this thread, so another one has to raise the flag. It waits until the server has
    // seen the request and then 50 ms more, so that the flag falls into a running body and not
    // before it.
    std::thread raiser([&] {
        while (m_server.RequestCount() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        cancel = true;
    });
    const HttpResponse response = FetchResponse(m_client, RequestTo(m_server, "/endless"), received, &cancel);
    raiser.join();
    EXPECT_EQ(response.failure, HttpFailure::Cancelled);
    // At no more than 512 bytes a millisecond, 50 ms bring about 25 KB, far below the default cap
    // of 64 MiB.
    EXPECT_LT(received.body.size(), m_client.Limits().bodyCap) << "ended by the flag, not by the cap";

    // The flag belongs to one transfer: the next one runs as usual.
    cancel = false;
    m_server.Serve("/a.jpg", ScriptedAnswer::Ok("picture"));
    Received next;
    EXPECT_EQ(
        FetchResponse(m_client, RequestTo(m_server, "/a.jpg"), next, &cancel).failure, HttpFailure::None);
    EXPECT_EQ(next.body, "picture");
}

// One answer without a status line. With resetAfter set, the server breaks the connection after
// that many bytes.
struct BareCase {
    const char* name;
    std::string body;
    std::size_t piece = 0;
    std::optional<std::size_t> resetAfter;
    std::size_t least = 0; // bytes that must arrive (all of them unless reset)
};

// Without this gtest would describe a failing case by the object's raw bytes.
void PrintTo(const BareCase& bare, std::ostream* out)
{
    *out << bare.name;
}

class HttpClientBareTest : public HttpClientTest, public ::testing::WithParamInterface<BareCase> { };

// An old embedded server that answers with the picture bytes only: no status line, no headers.
TEST_P(HttpClientBareTest, AnAnswerWithoutAStatusLineIsAResponseWithItsBytes)
{
    const BareCase& bare = GetParam();
    ScriptedAnswer answer = ScriptedAnswer::Ok(bare.body);
    answer.noStatusLine = true;
    answer.pieceSize = bare.piece;
    // The pause keeps small pieces from being merged on the way, so the client meets the body in
    // fragments, its very first bytes included.
    answer.pieceDelay = bare.piece > 0 ? 5ms : 0ms;
    answer.resetAfter = bare.resetAfter;
    m_server.Serve("/a.jpg", answer);
    m_server.Serve("/b.jpg", ScriptedAnswer::Ok("next"));
    Received received;
    ASSERT_EQ(Fetch(RequestTo(m_server, "/a.jpg"), received), HttpOutcome::Response);
    EXPECT_GE(received.body.size(), bare.least);
    // One check serves both kinds of row. Where least is the full size, a matching prefix of that
    // length is the whole body; after a reset it proves that the part received is unaltered.
    EXPECT_EQ(received.body, bare.body.substr(0, received.body.size()));
    EXPECT_LE(received.largestPiece, 1024u);
    // The client goes on to the next request as usual.
    Received next;
    ASSERT_EQ(Fetch(RequestTo(m_server, "/b.jpg"), next), HttpOutcome::Response);
    EXPECT_EQ(next.body, "next");
}

// Kept as a string because scripted bodies are strings. It is built from both iterators, as a JPEG
// contains zero bytes that would end a C string.
const std::string kBareJpeg = [] {
    const test::Bytes jpeg = test::EncodeTestJpeg(64, 48);
    return std::string(jpeg.begin(), jpeg.end());
}();

// The random bodies get the two bytes of a JPEG start marker in front, so they begin like a
// picture. The reset row asks for only 1000 of the 3000 bytes sent, since a reset may discard what
// the receiver has not read yet.
INSTANTIATE_TEST_SUITE_P(Bodies, HttpClientBareTest,
    ::testing::Values(BareCase{"Picture", kBareJpeg, 0, std::nullopt, kBareJpeg.size()},
        BareCase{"PictureInSmallPieces", kBareJpeg, 7, std::nullopt, kBareJpeg.size()},
        BareCase{"Text", "no picture here", 0, std::nullopt, 15},
        BareCase{"LargeBody", RandomBytes(300'000).replace(0, 2, "\xff\xd8"), 4000, std::nullopt, 300'000},
        BareCase{"ResetMidBody", RandomBytes(10'000).replace(0, 2, "\xff\xd8"), 1000, 3000, 1000}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(HttpClientTest, ConnectionRefusedIsNoResponse)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so bind picks a free one and getsockname tells which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
    ::close(fd); // bound once, now nobody listens there

    Received received;
    EXPECT_EQ(Fetch(HttpRequest{"127.0.0.1", ntohs(address.sin_port), "/a.jpg", "", ""}, received),
        HttpOutcome::NoResponse);
    EXPECT_TRUE(received.body.empty());
}

TEST_F(HttpClientTest, UnusableRequestsAreNoResponseWithoutTraffic)
{
    // In order: no host; a host with an @, after which a URL would name another host; a space in
    // the path; and a path without its leading slash. Each would give a malformed or misdirected
    // URL, so the request count must stay at 0.
    for (const auto& request : {HttpRequest{"", m_server.Port(), "/a.jpg", "", ""},
             HttpRequest{"127.0.0.1@evil", m_server.Port(), "/a.jpg", "", ""},
             HttpRequest{"127.0.0.1", m_server.Port(), "/a b.jpg", "", ""},
             HttpRequest{"127.0.0.1", m_server.Port(), "a.jpg", "", ""}}) {
        Received received;
        EXPECT_EQ(Fetch(request, received), HttpOutcome::NoResponse) << request.server << request.object;
    }
    EXPECT_EQ(m_server.RequestCount(), 0u);
}

TEST_F(HttpClientTest, AResetMidBodyIsAResponseWithTheBytesSoFar)
{
    const std::string body = RandomBytes(10'000);
    ScriptedAnswer answer = ScriptedAnswer::Ok(body);
    answer.pieceSize = 1000;
    answer.pieceDelay = 30ms;
    // At 1000 bytes every 30 ms the client has time to read the first piece before the reset. How
    // much of the rest survives depends on timing, hence a range and not an exact size.
    answer.resetAfter = 3000;
    m_server.Serve("/a.jpg", answer);
    Received received;
    EXPECT_EQ(Fetch(RequestTo(m_server, "/a.jpg"), received), HttpOutcome::Response);
    EXPECT_LE(received.body.size(), 3000u);
    EXPECT_GE(received.body.size(), 1000u); // what came well before the reset
    EXPECT_EQ(received.body, body.substr(0, received.body.size()));
}

TEST_F(HttpClientTest, ServersThatNeverAnswerOrDripEndWithinTheStallTime)
{
    // Short times keep the test quick, while the cap is taken from the defaults so that it plays
    // no part here.
    HttpClient client(HttpLimits{2000ms, 2s, HttpLimits{}.bodyCap});
    ScriptedAnswer silent;
    silent.neverAnswer = true;
    m_server.Serve("/silent.jpg", silent);
    ScriptedAnswer drip = ScriptedAnswer::Ok(std::string(100, 'd'));
    drip.pieceSize = 1;
    drip.pieceDelay = 2s;
    m_server.Serve("/drip.jpg", drip);

    struct Case {
        const char* object;
        HttpOutcome outcome;
    };
    // The outcomes differ because the silent server sends nothing, while the drip has begun its
    // answer before it is cut off.
    for (const Case& c :
        {Case{"/silent.jpg", HttpOutcome::NoResponse}, Case{"/drip.jpg", HttpOutcome::Response}}) {
        Received received;
        const auto start = Clock::now();
        EXPECT_EQ(Fetch(client, RequestTo(m_server, c.object), received), c.outcome) << c.object;
        // The full drip of 100 bytes, one every 2 s, would take over three minutes, so ending
        // within 8 s shows that the limit worked. Fewer than 5 bytes fit into that time.
        EXPECT_LT(Clock::now() - start, 8s) << c.object;
        EXPECT_LT(received.body.size(), 5u) << c.object;
    }
}

TEST_F(HttpClientTest, AnEndlessBodyStopsAtTheCap)
{
    // 64 << 20 is 67,108,864 bytes, or 64 MiB.
    EXPECT_EQ(m_client.Limits().bodyCap, std::size_t{64} << 20); // the default
    HttpClient client(HttpLimits{20s, 20s, 100'000});
    ScriptedAnswer endless = ScriptedAnswer::Ok("0123456789abcdef");
    endless.endlessBody = true;
    m_server.Serve("/endless.jpg", endless);
    Received received;
    EXPECT_EQ(Fetch(client, RequestTo(m_server, "/endless.jpg"), received), HttpOutcome::Response);
    // The cap is met exactly, not just roughly. In full pieces, 97 * 1024 is 99,328, so the last
    // one would have to be cut to the remaining 672 bytes.
    EXPECT_EQ(received.body.size(), 100'000u);
    EXPECT_LE(received.largestPiece, 1024u);
}

// A body that says it is over the cap is refused at its first piece, not read to the cap.
TEST_F(HttpClientTest, ABodyClaimingMoreThanTheCapIsRefusedAtOnce)
{
    HttpClient client(HttpLimits{20s, 20s, 100'000});
    ScriptedAnswer huge = ScriptedAnswer::Ok(std::string(300'000, 'x'));
    m_server.Serve("/huge.jpg", huge);
    ScriptedAnswer endless = ScriptedAnswer::Ok("0123456789abcdef");
    endless.endlessBody = true;
    m_server.Serve("/endless.jpg", endless);
    m_server.Serve("/fits.jpg", ScriptedAnswer::Ok(std::string(99'000, 'x')));
    struct Case {
        const char* object;
        HttpFailure failure;
        // For a body that announces its size this is a single piece, which tells an immediate
        // refusal from reading up to the cap.
        std::size_t most; ///< bytes delivered at most
    };
    // All three share one client, so the last row also shows that a body of allowed size still
    // passes after two refusals.
    const Case cases[] = {
        {"/huge.jpg", HttpFailure::TooLarge, 1024},
        {"/endless.jpg", HttpFailure::TooLarge, 100'000},
        {"/fits.jpg", HttpFailure::None, 99'000},
    };
    for (const Case& c : cases) {
        std::size_t delivered = 0;
        const HttpResponse response = client.Get(
            RequestTo(m_server, c.object), [&](const std::uint8_t*, std::size_t size) { delivered += size; });
        EXPECT_EQ(response.outcome, HttpOutcome::Response) << c.object;
        EXPECT_EQ(response.failure, c.failure) << c.object;
        EXPECT_LE(delivered, c.most) << c.object;
        // Even a refused body has handed something to the sink first, so a caller must drop those
        // bytes when failure is TooLarge.
        EXPECT_GT(delivered, 0u) << c.object;
    }
}

// Two bytes a second pass the stall check for ever; the download's overall limit ends it like a
// broken transfer: a response with the bytes so far, and the client is ready for the next one.
TEST_F(HttpClientTest, ADripThatNeverEndsStopsAtTheOverallLimit)
{
    EXPECT_EQ(m_client.Limits().totalTime, 60s); // the default
    // One byte every 500 ms is 2 bytes a second. The 600 bytes would need 300 s, while the limit
    // of 2.5 s leaves room for about five.
    HttpLimits limits;
    limits.stallTime = 1s;
    limits.totalTime = 2500ms;
    HttpClient client(limits);
    const std::string body = RandomBytes(600);
    ScriptedAnswer drip = ScriptedAnswer::Ok(body);
    drip.pieceSize = 1;
    drip.pieceDelay = 500ms;
    m_server.Serve("/drip.jpg", drip);
    m_server.Serve("/next.jpg", ScriptedAnswer::Ok("next"));
    Received received;
    EXPECT_EQ(Fetch(client, RequestTo(m_server, "/drip.jpg"), received), HttpOutcome::Response);
    EXPECT_GE(received.body.size(), 1u);
    EXPECT_LT(received.body.size(), body.size());
    EXPECT_EQ(received.body, body.substr(0, received.body.size()));
    Received next;
    EXPECT_EQ(Fetch(client, RequestTo(m_server, "/next.jpg"), next), HttpOutcome::Response);
    EXPECT_EQ(next.body, "next");
}

// Each body has to be read to its end before the connection can carry the next request, so one
// connection for ten requests also shows that nothing is left unread.
TEST_F(HttpClientTest, KeepsTheConnectionAliveAcrossGets)
{
    m_server.Serve("/a.jpg", ScriptedAnswer::Ok("frame"));
    for (int i = 0; i < 10; ++i) {
        Received received;
        ASSERT_EQ(Fetch(RequestTo(m_server, "/a.jpg"), received), HttpOutcome::Response);
        EXPECT_EQ(received.body, "frame");
    }
    EXPECT_EQ(m_server.RequestCount(), 10u);
    EXPECT_EQ(m_server.ConnectionCount(), 1);
}

TEST_F(HttpClientTest, AbortAllEndsATransferInFlightAtOnceAndLaterOnesFail)
{
    ScriptedAnswer silent;
    silent.neverAnswer = true;
    m_server.Serve("/silent.jpg", silent);
    ScriptedAnswer drip = ScriptedAnswer::Ok(std::string(100, 'd'));
    drip.pieceSize = 1;
    drip.pieceDelay = 300ms;
    m_server.Serve("/drip.jpg", drip);
    m_server.Serve("/ok.jpg", ScriptedAnswer::Ok("fine"));

    // Each transfer blocks its client, so two at once need two clients. Being static, AbortAll has
    // to reach both.
    HttpClient other;
    // Declared before the futures on purpose: if an assertion leaves the test early, the futures
    // are destroyed first and wait for their threads, which may still be writing here.
    Received silentBody, dripBody;
    auto silentGet = std::async(
        std::launch::async, [&] { return Fetch(RequestTo(m_server, "/silent.jpg"), silentBody); });
    auto dripGet = std::async(std::launch::async, [&] {
        return other
            .Get(RequestTo(m_server, "/drip.jpg"),
                [&](const std::uint8_t* data, std::size_t size) {
                    dripBody.body.append(reinterpret_cast<const char*>(data), size);
                })
            .outcome;
    });
    // Both requests must have reached the server before the abort; otherwise one could fail
    // without being sent, and the final count of 2 would not hold.
    ASSERT_TRUE(m_server.WaitForRequests(2, 5s));
    std::this_thread::sleep_for(700ms); // a few drops of the drip arrive
    const auto start = Clock::now();
    HttpClient::AbortAll();
    // The silent transfer had received nothing and the drip a few bytes, which is why the same
    // abort gives two outcomes.
    EXPECT_EQ(silentGet.get(), HttpOutcome::NoResponse);
    EXPECT_EQ(dripGet.get(), HttpOutcome::Response);
    EXPECT_LT(Clock::now() - start, 500ms);
    EXPECT_FALSE(dripBody.body.empty());
    EXPECT_LT(dripBody.body.size(), 100u);

    Received later;
    // The abort stays in force: even a good path fails, and the count shows that nothing was sent.
    // TearDown lifts it for the tests that follow.
    EXPECT_EQ(Fetch(RequestTo(m_server, "/ok.jpg"), later), HttpOutcome::NoResponse);
    EXPECT_EQ(m_server.RequestCount(), 2u);
}

class HttpClientAuthTest : public HttpClientTest, public ::testing::WithParamInterface<AuthScheme> { };

// The one request allowed on top of the frames is the first, which is answered with the demand for
// a login. From then on the client must send its credentials unasked, for Basic and Digest alike.
TEST_P(HttpClientAuthTest, AfterTheFirstFrameEachFrameCostsOneRequest)
{
    constexpr int kFrames = 200;
    m_server.RequireAuth(GetParam(), "admin", "s3cret");
    m_server.Serve("/a.jpg", ScriptedAnswer::Ok("frame"));
    ScriptedAnswer closing = ScriptedAnswer::Ok("frame");
    closing.closeAfter = true;
    m_server.Serve("/closing.jpg", closing);
    // Also when the camera closes every connection, the scheme is not asked for again.
    for (const char* object : {"/a.jpg", "/closing.jpg"}) {
        // Starts the count afresh, so each path is held to its own limit, and what remains after
        // the loop belongs to the closing path alone.
        m_server.ClearRequests();
        for (int i = 0; i < kFrames; ++i) {
            Received received;
            ASSERT_EQ(Fetch(RequestTo(m_server, object, "admin", "s3cret"), received), HttpOutcome::Response);
            ASSERT_EQ(received.body, "frame") << object << " frame " << i;
        }
        std::printf("%s: %zu requests for %d frames\n", object, m_server.RequestCount(), kFrames);
        EXPECT_LE(m_server.RequestCount(), kFrames + 1u) << object;
    }
    std::set<int> connections;
    for (const auto& request : m_server.Requests())
        connections.insert(request.connection);
    // As many connections as frames proves that the server really closed each time; with reuse,
    // the second path would only have repeated the first.
    EXPECT_EQ(connections.size(), std::size_t{kFrames});
}

// The client gives up after the refusal and delivers the page that came with it, so a caller must
// not take a Response for a picture.
TEST_P(HttpClientAuthTest, AWrongPasswordGivesTheRefusalPage)
{
    m_server.RequireAuth(GetParam(), "admin", "s3cret");
    m_server.Serve("/a.jpg", ScriptedAnswer::Ok("frame"));
    Received received;
    EXPECT_EQ(Fetch(RequestTo(m_server, "/a.jpg", "admin", "wrong"), received), HttpOutcome::Response);
    EXPECT_EQ(received.body, "unauthorized");
}

// Each case has its own server and client, because the client remembers the scheme it has used.
// Three frames before the change let it settle on the first scheme, and the count after it tells
// whether the new one was accepted.
TEST_F(HttpClientTest, ACameraMayMoveFromBasicToDigestButNotBack)
{
    struct Case {
        AuthScheme first;
        AuthScheme then;
        int framesAfter;
    };
    for (const Case& c :
        {Case{AuthScheme::Basic, AuthScheme::Digest, 3}, Case{AuthScheme::Digest, AuthScheme::Basic, 0}}) {
        TestCameraServer server;
        HttpClient client;
        server.Serve("/a.jpg", ScriptedAnswer::Ok("frame"));
        // Counts how many of three fetches bring the frame; a refusal page or an empty body does
        // not count.
        const auto frames = [&] {
            int good = 0;
            for (int i = 0; i < 3; ++i) {
                std::string body;
                client.Get(RequestTo(server, "/a.jpg", "admin", "s3cret"),
                    [&](const std::uint8_t* data, std::size_t size) {
                        body.append(reinterpret_cast<const char*>(data), size);
                    });
                good += body == "frame" ? 1 : 0;
            }
            return good;
        };
        server.RequireAuth(c.first, "admin", "s3cret");
        ASSERT_EQ(frames(), 3);
        server.RequireAuth(c.then, "admin", "s3cret");
        // Only requests made after the change are left for the check on the Authorization header
        // below.
        server.ClearRequests();
        EXPECT_EQ(frames(), c.framesAfter);
        if (c.first == AuthScheme::Digest) {
            // Basic would show the password to anyone on the way: never offered again.
            for (const auto& request : server.Requests())
                EXPECT_NE(request.Header("Authorization").rfind("Basic", 0), 0u)
                    << request.Header("Authorization");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Schemes, HttpClientAuthTest,
    ::testing::Values(AuthScheme::Basic, AuthScheme::Digest),
    [](const ::testing::TestParamInfo<AuthScheme>& scheme) {
        return scheme.param == AuthScheme::Basic ? "Basic" : "Digest";
    });

TEST_F(HttpClientTest, CredentialsNeverFollowARedirectToAnotherHostOrPort)
{
    TestCameraServer elsewhere;
    elsewhere.Serve("/b.jpg", ScriptedAnswer::Ok("moved frame"));
    m_server.RequireAuth(AuthScheme::Basic, "admin", "s3cret");
    m_server.Serve("/a.jpg", ScriptedAnswer::Redirect(elsewhere.Url("/b.jpg")));
    // Repeated because from the second round on the client knows the scheme and sends its login
    // with the first request, when it could most easily travel along.
    for (int i = 0; i < 3; ++i) {
        Received received;
        ASSERT_EQ(Fetch(RequestTo(m_server, "/a.jpg", "admin", "s3cret"), received), HttpOutcome::Response);
        EXPECT_EQ(received.body, "moved frame");
    }
    const auto requests = elsewhere.Requests();
    // One request per round also shows that no second attempt with a login was made there.
    ASSERT_EQ(requests.size(), 3u);
    for (const auto& request : requests)
        EXPECT_FALSE(request.HasHeader("Authorization"));
}

// The two-hop chain shows that ordinary redirects work; the loop then measures the limit by what
// the server counts. For the other schemes a count of 1 means that the client stopped at the
// redirect itself.
TEST_F(HttpClientTest, FollowsAtMostFiveRedirectsAndOnlyToHttp)
{
    m_server.Serve("/loop.jpg", ScriptedAnswer::Redirect("/loop.jpg"));
    m_server.Serve("/file.jpg", ScriptedAnswer::Redirect("file:///etc/hostname"));
    m_server.Serve("/ftp.jpg", ScriptedAnswer::Redirect("ftp://127.0.0.1/a.jpg"));
    m_server.Serve("/hop1.jpg", ScriptedAnswer::Redirect("/hop2.jpg"));
    m_server.Serve("/hop2.jpg", ScriptedAnswer::Redirect("/end.jpg"));
    m_server.Serve("/end.jpg", ScriptedAnswer::Ok("frame"));

    Received hops;
    EXPECT_EQ(Fetch(RequestTo(m_server, "/hop1.jpg"), hops), HttpOutcome::Response);
    EXPECT_EQ(hops.body, "frame");
    m_server.ClearRequests();
    Received loop;
    Fetch(RequestTo(m_server, "/loop.jpg"), loop);
    EXPECT_EQ(m_server.RequestCount(), 6u); // the request and five redirects
    for (const char* object : {"/file.jpg", "/ftp.jpg"}) {
        m_server.ClearRequests();
        Received received;
        Fetch(RequestTo(m_server, object), received);
        EXPECT_EQ(m_server.RequestCount(), 1u) << object;
        EXPECT_EQ(received.body, "") << object; // neither the redirect page nor anything it names
    }
}

TEST_F(HttpClientTest, AnExceptionFromTheSinkEndsTheTransferAndReachesTheCaller)
{
    m_server.Serve("/a.jpg", ScriptedAnswer::Ok(RandomBytes(50'000)));
    std::size_t pieces = 0;
    // The body of 50,000 bytes needs at least 49 pieces, so an exception at the third falls well
    // inside the transfer. The count must stay at 3: the sink is not called again after throwing.
    const auto throwing = [&](const std::uint8_t*, std::size_t) {
        if (++pieces == 3)
            throw std::runtime_error("disk full");
    };
    EXPECT_THROW(m_client.Get(RequestTo(m_server, "/a.jpg"), throwing), std::runtime_error);
    EXPECT_EQ(pieces, 3u);
    Received received; // the client is still usable
    EXPECT_EQ(Fetch(RequestTo(m_server, "/a.jpg"), received), HttpOutcome::Response);
    // The full size shows that nothing of the broken transfer, neither leftover bytes nor the
    // stored exception, leaks into the next.
    EXPECT_EQ(received.body.size(), 50'000u);
}

// A request without user and password still answers a demand for a login, with both left empty, as
// some cameras are set up that way.
TEST_F(HttpClientTest, EmptyCredentialsAreStillOffered)
{
    m_server.RequireAuth(AuthScheme::Basic, "", "");
    m_server.Serve("/a.jpg", ScriptedAnswer::Ok("frame"));
    Received received;
    ASSERT_EQ(Fetch(RequestTo(m_server, "/a.jpg"), received), HttpOutcome::Response);
    EXPECT_EQ(received.body, "frame");
}

TEST_F(HttpClientTest, FetchesFromNginxPlainAndBehindBasicAuth)
{
    // nginx is required here: without it this test fails and is not skipped.
    ASSERT_TRUE(test::NginxFixture::Available());
    test::TempDir site;
    std::filesystem::create_directory(site / "private");
    // The same picture lies in the open and behind the login, so one comparison serves all the
    // rows below.
    const test::Bytes jpeg = test::EncodeTestJpeg(640, 480);
    test::WriteBytes(site / "cam.jpg", jpeg);
    test::WriteBytes(site / "private" / "cam.jpg", jpeg);
    test::NginxFixture nginx(site.Path(), "viewer", "pa55 word");
    ASSERT_TRUE(nginx.Running()) << nginx.ErrorLog();
    const std::string picture(jpeg.begin(), jpeg.end());

    struct Case {
        const char* object;
        const char* user;
        const char* password;
        bool picture;
    };
    // The last two rows get an error page: still a Response with a body, but not the picture. The
    // client is new for each row, so a login accepted in one cannot help the next.
    for (const Case& c :
        {Case{"/cam.jpg", "", "", true}, Case{"/private/cam.jpg", "viewer", "pa55 word", true},
            Case{"/private/cam.jpg", "viewer", "wrong", false}, Case{"/nothing.jpg", "", "", false}}) {
        Received received;
        HttpClient client;
        EXPECT_EQ(client
                      .Get(HttpRequest{"127.0.0.1", nginx.Port(), c.object, c.user, c.password},
                          [&](const std::uint8_t* data, std::size_t size) {
                              received.body.append(reinterpret_cast<const char*>(data), size);
                          })
                      .outcome,
            HttpOutcome::Response)
            << c.object;
        EXPECT_EQ(received.body == picture, c.picture) << c.object << " " << c.password;
        EXPECT_FALSE(received.body.empty());
    }

    constexpr int kFrames = 50;
    // The rows above have already been counted, so only the difference belongs to the frames.
    const std::size_t before = nginx.RequestCount();
    for (int i = 0; i < kFrames; ++i) {
        Received received;
        ASSERT_EQ(Fetch(HttpRequest{"127.0.0.1", nginx.Port(), "/private/cam.jpg", "viewer", "pa55 word"},
                      received),
            HttpOutcome::Response);
        ASSERT_EQ(received.body, picture);
    }
    std::printf("nginx, Basic: %zu requests for %d frames\n", nginx.RequestCount() - before, kFrames);
    // Again a single extra request, for the first demand for a login, this time from a real web
    // server.
    EXPECT_LE(nginx.RequestCount() - before, kFrames + 1u);
}

// A body as a web server compresses it: gzip, or deflate in its zlib wrapping (HTTP's "deflate").
std::string Compressed(const std::string& body, bool gzip)
{
    // Zeroed, because zlib reads the allocator fields at the start and takes null ones to mean its
    // own.
    z_stream stream{};
    // A window of 15 bits gives the zlib wrapping; adding 16, hence 31, asks for a gzip header and
    // trailer instead.
    EXPECT_EQ(
        deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, gzip ? 31 : 15, 9, Z_DEFAULT_STRATEGY), Z_OK);
    // The bound depends on the settings just made, so it comes after deflateInit2. With that much
    // room a single call finishes the stream, which Z_STREAM_END confirms.
    std::string out(deflateBound(&stream, static_cast<uLong>(body.size())), '\0');
    // zlib's input pointer is not const by default, though the input is only read.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
    stream.avail_in = static_cast<uInt>(body.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    // Cuts off the unused part of the buffer, which would otherwise be sent as stray bytes after
    // the stream.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

TEST_F(HttpClientTest, GzipAndDeflateBodiesArriveDecodedAndTheCapCountsDecodedBytes)
{
    // 230,000 bytes that shrink to little more than the 30,000 random ones. What is sent thus
    // stays below the cap of 100,000 while the decoded body exceeds it, so a cap on sent bytes
    // would let everything through.
    const std::string picture = RandomBytes(30'000) + std::string(200'000, '\x55');
    HttpLimits limits;
    limits.bodyCap = 100'000;
    HttpClient client(limits);
    // Half the cap, to show that a compressed body within it arrives complete.
    const std::string small = picture.substr(0, 50'000);
    const std::string bomb(50u << 20, '\0'); // 50 MiB of zeros, some 50 KiB sent
    struct Case {
        const char* encoding;       // "" for none
        const std::string* decoded; // the body before compression
    };
    for (const Case& c : {Case{"", &small}, Case{"gzip", &small}, Case{"deflate", &small},
             Case{"gzip", &picture}, Case{"gzip", &bomb}}) {
        ScriptedAnswer answer
            = ScriptedAnswer::Ok(*c.encoding ? Compressed(*c.decoded, *c.encoding == 'g') : small);
        // The header is added only for a compressed body, since the client decides by it whether
        // to decode.
        if (*c.encoding)
            answer.headers.push_back({"Content-Encoding", c.encoding});
        m_server.QueueAnswer(answer);
        Received received;
        const HttpResponse response = FetchResponse(client, RequestTo(m_server, "/a.jpg"), received);
        EXPECT_EQ(response.outcome, HttpOutcome::Response) << c.encoding;
        // For the large bodies the result is the first 100,000 decoded bytes; for the small one
        // min(50,000, 100,000) leaves it whole.
        const std::size_t expected = std::min(c.decoded->size(), limits.bodyCap);
        EXPECT_EQ(received.body.size(), expected) << c.encoding << " of " << c.decoded->size();
        // Compared inside EXPECT_TRUE, so a mismatch does not print bodies of up to 100,000 bytes.
        EXPECT_TRUE(received.body == c.decoded->substr(0, expected))
            << c.encoding << " of " << c.decoded->size();
    }
    const auto requests = m_server.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().Header("Accept-Encoding"), "gzip, deflate");
}

// Plain HTTP sent to a port that speaks TLS: a bare TLS server's alert, taken for a body without
// a status line, or a web server's 400 page that says so. Other answers are not mistaken for it.
TEST_F(HttpClientTest, PlainHttpToATlsPortIsToldFromOtherAnswers)
{
    // Each sign has a counterpart that shares its outer form: a 400 status alone is not enough,
    // nor is an answer without a status line. The content has to decide.
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        bool httpsExpected;
    };
    ScriptedAnswer alert;
    alert.noStatusLine = true;
    // The length is given because the bytes include a zero, at which a plain C string would end.
    alert.body = std::string("\x15\x03\x01\x00\x02\x02\x46", 7);
    ScriptedAnswer bare;
    bare.noStatusLine = true;
    bare.body = "\xff\xd8\xff\xe0 a picture without a status line";
    const Case cases[] = {
        {"TLS alert", alert, true},
        {"Apache's 400",
            ScriptedAnswer::Status(400,
                "<p>Your browser sent a request that this server could not understand.<br />Reason: You're "
                "speaking plain HTTP to an SSL-enabled server port.</p>"),
            true},
        {"another 400", ScriptedAnswer::Status(400, "<h1>Bad Request</h1>"), false},
        {"bare bytes", bare, false},
        {"a picture", ScriptedAnswer::Ok("picture"), false},
    };
    for (const Case& c : cases) {
        m_server.QueueAnswer(c.answer);
        Received received;
        // A new client for each case, so an odd answer cannot influence the next through a kept
        // connection.
        HttpClient client;
        const HttpResponse response = FetchResponse(client, RequestTo(m_server, "/a.jpg"), received);
        EXPECT_EQ(response.outcome, HttpOutcome::Response) << c.name;
        EXPECT_EQ(response.httpsExpected, c.httpsExpected) << c.name;
    }
}

// The login meant for the first server is withheld from the second, so its 401 is final.
// redirectedTo then names the address that wants a login, which the status alone would not tell.
TEST_F(HttpClientTest, ARedirectToAnotherAddressThatAsksForALoginSaysWhere)
{
    TestCameraServer elsewhere;
    elsewhere.RequireAuth(AuthScheme::Basic, "other", "login");
    elsewhere.Serve("/b.jpg", ScriptedAnswer::Ok("frame"));
    m_server.RequireAuth(AuthScheme::Basic, "admin", "s3cret");
    m_server.Serve("/away.jpg", ScriptedAnswer::Redirect(elsewhere.Url("/b.jpg")));
    m_server.Serve("/here.jpg", ScriptedAnswer::Redirect("/own.jpg"));
    m_server.Serve("/own.jpg", ScriptedAnswer::Ok("own frame"));
    struct Case {
        const char* object;
        long status;
        std::string redirectedTo;
    };
    // A redirect within the same server keeps the login, ends in 200 and leaves redirectedTo
    // empty, so that field marks a change of address and not just any redirect.
    for (const Case& c : {Case{"/away.jpg", 401, elsewhere.Address()}, Case{"/here.jpg", 200, ""}}) {
        Received received;
        const HttpResponse response
            = FetchResponse(m_client, RequestTo(m_server, c.object, "admin", "s3cret"), received);
        EXPECT_EQ(response.status, c.status) << c.object;
        EXPECT_EQ(response.redirectedTo, c.redirectedTo) << c.object;
    }
    // The 401 must come from having sent no login at all, not from the first server's login being
    // turned down.
    for (const auto& request : elsewhere.Requests())
        EXPECT_FALSE(request.HasHeader("Authorization"));
}

} // namespace
} // namespace tovi
