// The worker against nginx over TLS, with certificates made by openssl here: trusted through a
// test authority, self-signed and for another name (trusted on first use by pinning the key),
// from an authority nobody trusts, and a key that differs from the pinned one (refused).
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include "capture/CToviThread.h"
#include "capture/WorkerOwner.h"
#include "platform/net/HttpClient.h"
#include "platform/system/ExtensionSettings.h"
#include "platform/system/PinnedKeys.h"
#include "platform/system/TempFolder.h"
#include "platform/ui/StringTable.h"
#include "res/Numbers.h"
#include "tests/capture/CaptureTestKit.h"
#include "tests/support/Certificates.h"
#include "tests/support/HttpClientProbe.h"
#include "tests/support/NginxFixture.h"
#include "tests/support/TestCameraServer.h"
#include "tests/support/store/TempDir.h"

namespace tovi {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::JpegOf;
using test::MakeCertificate;
using test::Near;
using test::Openssl;
using test::ScriptedAnswer;
using test::WaitFor;

// Starts workers on https addresses served by a local nginx and judges them by what the tile
// shows, what the server counted and which key is pinned. A test makes its certificate first, then
// calls Serve, sets the authority file if it needs one, and starts the worker last. Serve also
// notes the server's host and port in m_pinned, where tests look up the pin and TearDown removes
// it. Progress is counted in m_cycles through the environment's cycleDone callback; a refused
// worker is awaited through IsEnded.
const QRect kWhole(0, 0, 480, 640);
const QColor kSky(30, 140, 220);

class TlsCaptureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip leaves SetUp at once and the test body is not run, but TearDown still is, so
        // TearDown has to cope with a half-built fixture.
        if (!test::NginxFixture::Available())
            GTEST_SKIP() << "nginx is not installed";
        ASSERT_TRUE(test::UsePrivateTempFolder(m_dir.Path(), m_env));
        m_env.httpLimits->connectTimeout = 5000ms;
        m_env.httpLimits->stallTime = 5s;
        // The callback must be set before a worker is created from this environment. The counter
        // is atomic because the test polls it while a worker is running.
        m_env.cycleDone = [this] { ++m_cycles; };
        m_certs = m_dir / "certs";
        fs::create_directory(m_certs);
        fs::create_directory(m_dir / "www");
        fs::create_directory(m_dir / "www" / "private");
        const std::string picture = JpegOf(QSize(320, 240), kSky);
        std::ofstream(m_dir / "www" / "snap.jpg", std::ios::binary) << picture;
        std::ofstream(m_dir / "www" / "private" / "snap.jpg", std::ios::binary) << picture;
        // Makes the test authority's key and certificate afresh for each test. Certificates that
        // are not self-signed are issued from this folder, and ca.pem is what a test names as its
        // trusted authority.
        ASSERT_TRUE(Openssl(m_certs,
            {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                (m_certs / "ca.key").string(), "-out", (m_certs / "ca.pem").string(), "-days", "2", "-subj",
                "/CN=Tovi test authority"}));
    }

    void TearDown() override
    {
        WorkerOwner::Instance().EndAll();
        HttpClientProbe::ResetAbort();
        // Pins are kept by host and port outside this fixture. One left behind would meet a later
        // test whose nginx happened to get the same port.
        for (const QString& host : m_pinned)
            ForgetPinnedKey(host);
    }

    // Starts nginx with the certificate and key of that name, which must already be in m_certs.
    // The caller has to hold the result for as long as the worker needs the server.
    std::unique_ptr<test::NginxFixture> Serve(const std::string& name)
    {
        test::NginxFixture::Extra extra;
        extra.listen = " ssl";
        extra.server = "    ssl_certificate " + (m_certs / (name + ".pem")).string()
            + ";\n    ssl_certificate_key " + (m_certs / (name + ".key")).string() + ";\n";
        auto nginx = std::make_unique<test::NginxFixture>(m_dir / "www", extra);
        // Written as address and port, the form in which the pin is looked up. The newest server
        // is last, so m_pinned.back() means the one just started.
        m_pinned.push_back(QStringLiteral("127.0.0.1:") + QString::number(nginx->Port()));
        return nginx;
    }

    std::shared_ptr<CToviThread> StartWorker(
        const std::string& url, const QString& user = {}, const QString& password = {})
    {
        auto worker = CToviThread::Create(&m_viewer, m_surface, QString::fromStdString(url), user, password,
            1, QRect(QPoint(0, 0), kWhole.size()), m_env);
        // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a function
        // with a result cannot do.
        EXPECT_TRUE(worker->Start());
        return worker;
    }

    // Near allows for the small colour changes of JPEG compression; an exact comparison with kSky
    // could fail on a correct picture.
    bool ShowsThePicture() const { return Near(m_surface->Copy().pixelColor(kWhole.center()), kSky); }

    // The middle of the tile is what the tile text of that number draws there.
    bool ShowsText(int id) const
    {
        // The expected text is drawn on a scratch surface of the same size, so both images can be
        // compared pixel by pixel without reading any text back.
        DrawingSurface expected(m_surface->Size());
        expected.DrawTileText(kWhole, LoadString(id), true);
        // On the 640 high tile this is the band from row 280 to row 359 over the full width;
        // differences outside it do not matter.
        const QRect middle(0, kWhole.height() / 2 - 40, kWhole.width(), 80);
        return m_surface->Copy().copy(middle) == expected.Copy().copy(middle);
    }

    test::TempDir m_dir;
    fs::path m_certs;
    std::atomic<int> m_cycles{0};
    CaptureEnvironment m_env;
    QWidget m_viewer;
    std::shared_ptr<DrawingSurface> m_surface = std::make_shared<DrawingSurface>(QSize(480, 640));
    std::vector<QString> m_pinned;
};

// The certificate comes from the test authority and names the address asked for, so the ordinary
// check passes and no key may be stored.
TEST_F(TlsCaptureTest, ACertificateFromATrustedAuthorityNeedsNoPin)
{
    ASSERT_TRUE(MakeCertificate(m_certs, "trusted", "IP:127.0.0.1", false));
    auto nginx = Serve("trusted");
    ASSERT_TRUE(nginx->Running()) << nginx->ErrorLog();
    m_env.tlsAuthorityFile = (m_certs / "ca.pem").string();
    auto worker = StartWorker("https://" + nginx->Address() + "/private/snap.jpg", QStringLiteral("admin"),
        QStringLiteral("secret"));
    // The end of the worker also stops the wait, so a refusal shows at once in the next line
    // instead of using up the 20 seconds.
    ASSERT_TRUE(WaitFor([&] { return m_cycles >= 3 || worker->IsEnded(); }, 20s));
    EXPECT_FALSE(worker->IsEnded());
    EXPECT_TRUE(ShowsThePicture());
    EXPECT_TRUE(PinnedKey(m_pinned.back()).isEmpty());
}

struct RefusedCase {
    const char* name;
    int days;            ///< -1: expired yesterday
    bool trustAuthority; ///< the test authority is in the trust store
    int text;
};

class TlsRefusedTest : public TlsCaptureTest, public ::testing::WithParamInterface<RefusedCase> { };

// Nothing to trust on first use: the tile says why, the worker stops, nothing is sent.
TEST_P(TlsRefusedTest, IsRefusedWithItsTextAndNothingSent)
{
    ASSERT_TRUE(MakeCertificate(m_certs, "camera", "IP:127.0.0.1", false, GetParam().days));
    auto nginx = Serve("camera");
    ASSERT_TRUE(nginx->Running()) << nginx->ErrorLog();
    if (GetParam().trustAuthority)
        m_env.tlsAuthorityFile = (m_certs / "ca.pem").string();
    auto worker = StartWorker("https://" + nginx->Address() + "/private/snap.jpg", QStringLiteral("admin"),
        QStringLiteral("secret"));
    ASSERT_TRUE(WaitFor([&] { return worker->IsEnded(); }, 20s));
    EXPECT_TRUE(ShowsText(GetParam().text));
    // The refusal comes during the TLS handshake, before an HTTP request exists, so the name and
    // password have not left the worker.
    EXPECT_EQ(nginx->RequestCount(), 0u);
    EXPECT_TRUE(PinnedKey(m_pinned.back()).isEmpty());
}

// Each case has one fault: the first certificate is in date but its authority is not trusted, the
// second has a trusted authority but is out of date.
INSTANTIATE_TEST_SUITE_P(Certificates, TlsRefusedTest,
    ::testing::Values(RefusedCase{"UnknownAuthority", 2, false, str::CertificateUnknownAuthority},
        RefusedCase{"Expired", -1, true, str::CertificateExpired}),
    [](const auto& param) { return std::string(param.param.name); });

// Digest through nginx's TLS in front of the test camera: the challenge and the answer travel
// over the pinned connection only.
TEST_F(TlsCaptureTest, DigestOverHttps)
{
    ASSERT_TRUE(MakeCertificate(m_certs, "camera", "IP:127.0.0.1", true));
    test::TestCameraServer camera;
    camera.RequireAuth(test::AuthScheme::Digest, "admin", "s3cret");
    camera.Serve("/digest/snap.jpg", ScriptedAnswer::Ok(JpegOf(QSize(320, 240), kSky)));
    // Built by hand because Serve has no way to add the proxied location. The step from nginx to
    // the camera is plain HTTP, which lets the test camera record the Authorization headers.
    test::NginxFixture::Extra extra;
    extra.listen = " ssl";
    extra.server = "    ssl_certificate " + (m_certs / "camera.pem").string() + ";\n    ssl_certificate_key "
        + (m_certs / "camera.key").string() + ";\n    location /digest/ { proxy_pass http://"
        + camera.Address() + "; }\n";
    test::NginxFixture nginx(m_dir / "www", extra);
    ASSERT_TRUE(nginx.Running()) << nginx.ErrorLog();
    // Serve does this for its own servers; here it must be done by hand or TearDown would leave
    // the pin behind.
    m_pinned.push_back(QStringLiteral("127.0.0.1:") + QString::number(nginx.Port()));
    auto worker = StartWorker(
        "https://" + nginx.Address() + "/digest/snap.jpg", QStringLiteral("admin"), QStringLiteral("s3cret"));
    ASSERT_TRUE(WaitFor([&] { return m_cycles >= 3 || worker->IsEnded(); }, 20s));
    EXPECT_FALSE(worker->IsEnded());
    EXPECT_TRUE(ShowsThePicture());
    // A request may come without credentials to fetch the challenge, so one Digest answer is
    // enough, while a Basic header is wrong in any request.
    bool answered = false;
    for (const test::RecordedRequest& request : camera.Requests()) {
        EXPECT_EQ(request.Header("Authorization").rfind("Basic", 0), std::string::npos);
        answered = answered || request.Header("Authorization").rfind("Digest", 0) == 0;
    }
    EXPECT_TRUE(answered);
}

struct FirstUseCase {
    const char* name;
    const char* altName;
    bool selfSigned;
};

class TlsFirstUseTest : public TlsCaptureTest, public ::testing::WithParamInterface<FirstUseCase> { };

// Self-signed, or for another name: the key is pinned on first use, the picture shows, Basic
// credentials go only over the pinned connection; later the same key is asked for.
TEST_P(TlsFirstUseTest, TheKeyIsPinnedAndThenRequired)
{
    ASSERT_TRUE(MakeCertificate(m_certs, "camera", GetParam().altName, GetParam().selfSigned));
    auto nginx = Serve("camera");
    ASSERT_TRUE(nginx->Running()) << nginx->ErrorLog();
    // With the authority trusted, the wrong name is the one fault of the second case. The
    // self-signed certificate gains nothing from it.
    m_env.tlsAuthorityFile = (m_certs / "ca.pem").string();
    auto worker = StartWorker("https://" + nginx->Address() + "/private/snap.jpg", QStringLiteral("admin"),
        QStringLiteral("secret"));
    ASSERT_TRUE(WaitFor([&] { return m_cycles >= 3 || worker->IsEnded(); }, 20s));
    EXPECT_FALSE(worker->IsEnded());
    EXPECT_TRUE(ShowsThePicture());
    const QString key = PinnedKey(m_pinned.back());
    EXPECT_TRUE(key.startsWith(QStringLiteral("sha256//"))) << key.toStdString();
    // 32 bytes as two hex digits each with a separator between them: 64 + 31 = 95 characters.
    EXPECT_EQ(KeyFingerprint(key).size(), 32 * 3 - 1);
    // The first worker must be gone before the requests are counted and the pin is replaced, or
    // its own requests would raise the count.
    worker->m_bStop = true;
    ASSERT_TRUE(WaitFor([&] { return worker->IsEnded(); }, 10s));

    // Another key under the same host and port: refused before any request.
    const std::size_t served = nginx->RequestCount();
    // A well-formed pin of 32 bytes that is not the server's key, so the refusal comes from the
    // comparison and not from an unreadable entry.
    PinKey(m_pinned.back(), QStringLiteral("sha256//") + QString::fromLatin1(QByteArray(32, 'k').toBase64()));
    m_cycles = 0;
    auto again = StartWorker("https://" + nginx->Address() + "/private/snap.jpg", QStringLiteral("admin"),
        QStringLiteral("secret"));
    ASSERT_TRUE(WaitFor([&] { return again->IsEnded(); }, 20s));
    EXPECT_TRUE(ShowsText(str::CertificateChanged));
    EXPECT_EQ(nginx->RequestCount(), served) << "nothing was sent";
}

// The test names are built from selfSigned, since the case names hold a hyphen and a space, which
// GoogleTest does not accept in a name.
INSTANTIATE_TEST_SUITE_P(Certificates, TlsFirstUseTest,
    ::testing::Values(FirstUseCase{"self-signed", "IP:127.0.0.1", true},
        FirstUseCase{"another name", "DNS:other.example", false}),
    [](const auto& param) { return std::string(param.param.selfSigned ? "SelfSigned" : "AnotherName"); });

// The worker starts on a plain address and meets the self-signed certificate only after the
// redirect. The pin is looked up under the nginx host, the redirect's target, not under the camera
// that sent it there.
TEST_F(TlsCaptureTest, ARedirectFromHttpToHttpsFollowsTheSameRules)
{
    ASSERT_TRUE(MakeCertificate(m_certs, "camera", "IP:127.0.0.1", true));
    auto nginx = Serve("camera");
    ASSERT_TRUE(nginx->Running()) << nginx->ErrorLog();
    test::TestCameraServer plain;
    plain.Serve("/go", ScriptedAnswer::Redirect("https://" + nginx->Address() + "/snap.jpg"));
    auto worker = StartWorker(plain.Url("/go"));
    ASSERT_TRUE(WaitFor([&] { return m_cycles >= 3 || worker->IsEnded(); }, 20s));
    EXPECT_FALSE(worker->IsEnded());
    EXPECT_TRUE(ShowsThePicture());
    EXPECT_FALSE(PinnedKey(m_pinned.back()).isEmpty());
}

// The handheld's three files keep every byte while streams are read, keys pinned and forgotten:
// what is remembered goes to Tovi.ini beside them.
TEST_F(TlsCaptureTest, TheHandheldsFilesAreUntouchedPinsGoToTheExtensionFile)
{
    const fs::path data = m_dir / "data";
    fs::create_directory(data);
    std::map<std::string, std::string> files;
    files["Tovi.cdb"] = std::string(420 * 2, '\x01') + "camera";
    files["Tovi.tdb"] = "\xFF\xFEgroup\r\n";
    files["Tovi.pdb"] = std::string(140, '\x02');
    // Binary mode keeps the line ends as given, and each temporary stream is closed at the end of
    // its statement, so the files are complete before a worker starts.
    for (const auto& [name, bytes] : files)
        std::ofstream(data / name, std::ios::binary) << bytes;
    // Must come before the first pin is made, so that the pin is written into this folder, where
    // the test looks for it.
    Extension().Open(QString::fromStdString((data / "Tovi.ini").string()));

    test::TestCameraServer camera;
    camera.Serve("/stream",
        ScriptedAnswer::Stream({JpegOf(QSize(320, 240), kSky)}, test::StreamDeviation::Standard, 10ms));
    auto streaming = StartWorker(camera.Url("/stream"));
    ASSERT_TRUE(WaitFor([&] { return m_cycles >= 3 || streaming->IsEnded(); }, 20s));
    streaming->m_bStop = true;
    ASSERT_TRUE(WaitFor([&] { return streaming->IsEnded(); }, 10s));

    ASSERT_TRUE(MakeCertificate(m_certs, "camera", "IP:127.0.0.1", true));
    auto nginx = Serve("camera");
    ASSERT_TRUE(nginx->Running()) << nginx->ErrorLog();
    // The streaming worker has ended and can add no more, so from here the count belongs to the
    // https worker alone.
    m_cycles = 0;
    auto secure = StartWorker("https://" + nginx->Address() + "/snap.jpg");
    ASSERT_TRUE(WaitFor([&] { return m_cycles >= 2 || secure->IsEnded(); }, 20s));
    secure->m_bStop = true;
    ASSERT_TRUE(WaitFor([&] { return secure->IsEnded(); }, 10s));
    const std::string ini = test::ReadText(data / "Tovi.ini");
    EXPECT_NE(ini.find("[Pins]"), std::string::npos) << ini;
    EXPECT_NE(ini.find(PinnedKey(m_pinned.back()).toStdString()), std::string::npos) << ini;
    // Comes after the ini checks, which need the pin in the file; the comparison below then covers
    // forgetting as well as pinning.
    ASSERT_TRUE(ForgetPinnedKey(m_pinned.back()));

    for (const auto& [name, bytes] : files)
        EXPECT_EQ(test::ReadText(data / name), bytes) << name;
    // The whole folder is compared, so a stray backup or temporary file would fail the test too.
    EXPECT_EQ(
        test::NamesIn(data), (std::vector<std::string>{"Tovi.cdb", "Tovi.ini", "Tovi.pdb", "Tovi.tdb"}));
}

} // namespace
} // namespace tovi
