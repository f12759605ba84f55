// Trust per host and port over TLS, against nginx with keys made by openssl here: each redirect
// hop is checked against the key pinned for its own host and port, and plain HTTP sent to a TLS
// port is told as such.
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "platform/net/HttpClient.h"
#include "tests/support/Certificates.h"
#include "tests/support/HttpClientProbe.h"
#include "tests/support/NginxFixture.h"
#include "tests/support/store/TempDir.h"

namespace tovi {
namespace {

namespace fs = std::filesystem;

class HttpClientPinsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("no_proxy", "*", 1);
        // The abort switch is shared by the whole process; left raised by an earlier test, it
        // would make the requests here fail.
        HttpClientProbe::ResetAbort();
        if (!test::NginxFixture::Available())
            GTEST_SKIP() << "nginx is not installed";
        m_certs = m_dir / "certs";
        fs::create_directories(m_certs);
        fs::create_directories(m_dir / "www");
        test::WriteBytes(m_dir / "www" / "snap.jpg", {'p', 'i', 'c', 't', 'u', 'r', 'e'});
        ASSERT_TRUE(test::MakeCertificate(m_certs, "a", "IP:127.0.0.1", true));
        ASSERT_TRUE(test::MakeCertificate(m_certs, "b", "IP:127.0.0.1", true));
    }

    // The callbacks hold this fixture's address and work on m_pins directly. A test can thus read
    // what the client learnt or plant another key between requests, and a client must not outlive
    // the fixture.
    TlsTrust Trust()
    {
        TlsTrust trust;
        trust.pinned = [this](const std::string& hostPort) {
            const auto found = m_pins.find(hostPort);
            // An unknown host and port is answered with an empty string. The client then accepts
            // the key it meets and hands it to pin.
            return found == m_pins.end() ? std::string() : found->second;
        };
        trust.pin = [this](const std::string& hostPort, const std::string& key) { m_pins[hostPort] = key; };
        return trust;
    }

    // Replaces m_body, so after a call it holds the bytes of that request alone, and stays empty
    // if nothing was delivered.
    HttpResponse Get(HttpClient& client, std::uint16_t port, const std::string& object, bool secure = true)
    {
        m_body.clear();
        return client.Get(HttpRequest{"127.0.0.1", port, object, "admin", "secret", secure},
            [this](const std::uint8_t* data, std::size_t size) {
                m_body.append(reinterpret_cast<const char*>(data), size);
            });
    }

    test::TempDir m_dir;
    fs::path m_certs;
    // Keyed by host and port as Address() spells them, which is how the tests look entries up.
    std::map<std::string, std::string> m_pins;
    std::string m_body;
};

TEST_F(HttpClientPinsTest, EachRedirectHopIsCheckedAgainstThePinOfItsOwnHostAndPort)
{
    // Server b has to run first, because its port goes into the redirect rule of server a.
    test::NginxFixture b(m_dir / "www", test::TlsSite(m_certs, "b"));
    ASSERT_TRUE(b.Running()) << b.ErrorLog();
    test::NginxFixture::Extra redirecting = test::TlsSite(m_certs, "a");
    redirecting.server += "    location = /go { return 302 https://" + b.Address() + "/snap.jpg; }\n";
    test::NginxFixture a(m_dir / "www", redirecting);
    ASSERT_TRUE(a.Running()) << a.ErrorLog();

    HttpClient client({}, Trust());
    // The camera's own key first, then a redirect to another key: neither stands in for the other.
    ASSERT_EQ(Get(client, a.Port(), "/snap.jpg").failure, HttpFailure::None);
    // A copy, since it later serves both as the value to compare with and as the wrong key planted
    // for b.
    const std::string keyOfA = m_pins.at(a.Address());
    HttpResponse response = Get(client, a.Port(), "/go");
    EXPECT_EQ(response.failure, HttpFailure::None);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(m_body, "picture");
    ASSERT_TRUE(m_pins.count(b.Address()));
    EXPECT_NE(m_pins.at(b.Address()), keyOfA);
    EXPECT_EQ(response.keyLearnt, m_pins.at(b.Address())) << "the hop's key was learnt on this request";
    EXPECT_EQ(response.redirectedTo, b.Address());
    EXPECT_EQ(m_pins.at(a.Address()), keyOfA);

    // keyLearnt names a key stored during this very request, so it is empty once both pins exist.
    response = Get(client, a.Port(), "/go"); // both pinned now
    EXPECT_EQ(response.failure, HttpFailure::None);
    EXPECT_EQ(m_body, "picture");
    EXPECT_EQ(response.keyLearnt, "");

    // Another key pinned for the hop: refused there, and nothing was sent to it.
    const std::size_t served = b.RequestCount();
    // To the client this looks as if b had changed its key. The first hop still succeeds, so the
    // failure and redirectedTo must both speak of the second.
    m_pins[b.Address()] = keyOfA;
    response = Get(client, a.Port(), "/go");
    EXPECT_EQ(response.failure, HttpFailure::Certificate);
    EXPECT_EQ(response.tls, TlsProblem::KeyChanged);
    EXPECT_EQ(response.redirectedTo, b.Address());
    EXPECT_EQ(m_body, "");
    EXPECT_EQ(b.RequestCount(), served);
}

TEST_F(HttpClientPinsTest, PlainHttpToNginxsTlsPortIsToldApart)
{
    test::NginxFixture nginx(m_dir / "www", test::TlsSite(m_certs, "a"));
    ASSERT_TRUE(nginx.Running()) << nginx.ErrorLog();
    HttpClient client({}, Trust());
    struct Case {
        bool secure;
        long status;
        bool httpsExpected;
    };
    // The same port and object both ways: plain HTTP gets the server's 400 page and sets
    // httpsExpected, TLS gets the picture and leaves it unset.
    for (const Case& c : {Case{false, 400, true}, Case{true, 200, false}}) {
        const HttpResponse response = Get(client, nginx.Port(), "/snap.jpg", c.secure);
        EXPECT_EQ(response.status, c.status) << c.secure;
        EXPECT_EQ(response.httpsExpected, c.httpsExpected) << c.secure;
    }
}

} // namespace
} // namespace tovi
