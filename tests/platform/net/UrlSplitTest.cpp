/*
 * Runs SplitUrl over tables of addresses and checks the host, port, object and secure flag it
 * returns, or that it returns nothing. The good and bad tables each drive a parameterised test, so
 * a new address needs just a new row. The last test passes the optional second argument and checks
 * the reason given for a refusal. No state is carried from one address to the next.
 */
#include "platform/net/UrlSplit.h"

#include <gtest/gtest.h>

namespace tovi {
namespace {

// One accepted address and the parts expected from it. The flag comes last and has a default, so
// the plain http rows can leave it out.
struct GoodCase {
    const char* url;
    const char* server;
    std::uint16_t port;
    const char* object;
    bool secure = false;
};

class UrlSplitGoodTest : public ::testing::TestWithParam<GoodCase> { };

TEST_P(UrlSplitGoodTest, SplitsHostPortAndObject)
{
    const auto result = SplitUrl(GetParam().url);
    // A fatal check, since the lines below dereference the result.
    ASSERT_TRUE(result.has_value()) << GetParam().url;
    // The service type is the same for https rows; the scheme shows in the secure flag and in the
    // default port, 443 instead of 80.
    EXPECT_EQ(result->serviceType, kServiceHttp);
    EXPECT_EQ(result->server, GetParam().server);
    EXPECT_EQ(result->port, GetParam().port);
    EXPECT_EQ(result->object, GetParam().object);
    EXPECT_EQ(result->secure, GetParam().secure);
}

// The host keeps its letter case and an IPv6 host its brackets, while a missing object becomes
// "/". In the object, a percent sign followed by two hex digits stays and any other becomes %25:
// "/a%20b%zz%4" gives "/a%20b%25zz%254". Line breaks are encoded too, so an object can't start a
// new header line in a request. A bare % before an IPv6 zone becomes %25, and one already written
// so isn't encoded twice.
INSTANTIATE_TEST_SUITE_P(Urls, UrlSplitGoodTest,
    ::testing::Values(GoodCase{"http://192.168.0.5/snap.jpg", "192.168.0.5", 80, "/snap.jpg"},
        GoodCase{"http://cam.local:8080/img/snap.jpg", "cam.local", 8080, "/img/snap.jpg"},
        GoodCase{"HTTP://Cam-1_a.example:1/x", "Cam-1_a.example", 1, "/x"},
        GoodCase{"http://h:65535/x", "h", 65535, "/x"}, GoodCase{"http://h:080/x", "h", 80, "/x"},
        GoodCase{"http://h/", "h", 80, "/"}, GoodCase{"http://h", "h", 80, "/"},
        GoodCase{"http://h/cgi-bin/snap.cgi?ch=1&res=hi", "h", 80, "/cgi-bin/snap.cgi?ch=1&res=hi"},
        GoodCase{"http://h//snap.jpg", "h", 80, "//snap.jpg"},
        GoodCase{"http://h/my pic.jpg", "h", 80, "/my%20pic.jpg"},
        GoodCase{"http://h/\xD0\xBA\xD0\xB0\xD0\xBC.jpg", "h", 80, "/%D0%BA%D0%B0%D0%BC.jpg"},
        GoodCase{"http://h/a%20b%zz%4", "h", 80, "/a%20b%25zz%254"},
        GoodCase{"http://h/a\"<>\\^`{|}#x", "h", 80, "/a%22%3C%3E%5C%5E%60%7B%7C%7D%23x"},
        GoodCase{"http://h/a\tb\x7f", "h", 80, "/a%09b%7F"},
        GoodCase{"http://h/a\r\nHost: evil", "h", 80, "/a%0D%0AHost:%20evil"},
        GoodCase{"http://h/a:b@c;d=e,f+g!'()*$~", "h", 80, "/a:b@c;d=e,f+g!'()*$~"},
        GoodCase{"http://[::1]:8080/x", "[::1]", 8080, "/x"},
        GoodCase{"http://[fe80::1:2]/x", "[fe80::1:2]", 80, "/x"},
        GoodCase{"https://h/x", "h", 443, "/x", true}, GoodCase{"HTTPS://h:8443", "h", 8443, "/", true},
        GoodCase{"https://[::1]/s?a=1", "[::1]", 443, "/s?a=1", true},
        GoodCase{"http://[fe80::1%25eth0]:8080/x", "[fe80::1%25eth0]", 8080, "/x"},
        GoodCase{"http://[fe80::1%eth0]/x", "[fe80::1%25eth0]", 80, "/x"},
        GoodCase{"http://xn--80akhbyknj4f.xn--p1ai/x", "xn--80akhbyknj4f.xn--p1ai", 80, "/x"}));

class UrlSplitBadTest : public ::testing::TestWithParam<const char*> { };

TEST_P(UrlSplitBadTest, Fails)
{
    EXPECT_FALSE(SplitUrl(GetParam()).has_value()) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Urls, UrlSplitBadTest,
    ::testing::Values("", "http://", "http:///snap.jpg", "http://:8080/snap.jpg", "http://h:0/x",
        "http://h:65536/x", "http://h:99999999999999999999/x", "http://h:x/x", "http://h:/x", "http://h:-1/x",
        "http://h: 80/x", "http://my cam/x", "http://user@h/x", "http://user:pw@h/x", "http://h?x=1",
        "http://h#frag", "http://h\\x/y", "http://h\t/x", "http://h\r\nHost: evil/x",
        "http://\xD0\xBA\xD0\xB0\xD0\xBC/x", "http://[::1/x", "http://[zz]/x", "http://[]/x", "ftp://h/x",
        "h/x", "//h/x", "https://", "http://https://h/x", "http://[fe80::1%]/x", "http://[fe80::1%25]/x",
        "http://[fe80::1%e/x]/y", "http://[fe80::1%e th]/x", "httpss://h/x"));

// A refused address says why, so that the user is told where the fix is.
TEST(UrlSplitProblem, SaysWhyAnAddressWasRefused)
{
    struct Case {
        const char* url;
        UrlProblem problem;
    };
    for (const Case& c :
        {Case{"http://user:pw@h/x", UrlProblem::UserInfo}, Case{"http://user@h/x", UrlProblem::UserInfo},
            Case{"https://admin:@10.0.0.5:8443/snap", UrlProblem::UserInfo},
            Case{"http://a@[::1]:8080/x", UrlProblem::UserInfo},
            Case{"http://::1:8080/x", UrlProblem::BareIpv6}, Case{"http://fe80::1/x", UrlProblem::BareIpv6},
            Case{"https://::1/x", UrlProblem::BareIpv6}, Case{"http://h:x/x", UrlProblem::Malformed},
            Case{"ftp://h/x", UrlProblem::Malformed}, Case{"http://my cam/x", UrlProblem::Malformed},
            Case{"http://[::1]:8080/x", UrlProblem::None}, Case{"http://h:80/a:b@c", UrlProblem::None}}) {
        // Starting from Malformed means the None rows pass only if SplitUrl also writes the reason
        // on success.
        UrlProblem problem = UrlProblem::Malformed;
        EXPECT_EQ(SplitUrl(c.url, &problem).has_value(), c.problem == UrlProblem::None) << c.url;
        EXPECT_EQ(problem, c.problem) << c.url;
    }
}

} // namespace
} // namespace tovi
