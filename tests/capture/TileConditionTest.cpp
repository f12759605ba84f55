#include "capture/TileCondition.h"

#include <gtest/gtest.h>

#include "platform/net/HttpClient.h"
#include "platform/net/MjpegParser.h"
#include "platform/net/UrlSplit.h"

namespace tovi {
namespace {

using namespace std::chrono_literals;
using Clock = TileCondition::Clock;

struct CycleCase {
    const char* name;
    HttpResponse response;
    CycleBody body;
    bool reconnect;
    CycleVerdict::Kind kind;
    QString reason;
};

// The type is text/html even for the Picture case, so it is the picture flag and not the type that
// makes the verdict there.
HttpResponse Answer(long status, HttpFailure failure = HttpFailure::None)
{
    return HttpResponse{HttpOutcome::Response, status, "text/html", failure};
}

HttpResponse TlsPortAnswer(long status)
{
    HttpResponse response = Answer(status);
    response.httpsExpected = true;
    return response;
}

HttpResponse AnswerFrom(const char* redirectedTo, long status)
{
    HttpResponse response = Answer(status);
    response.redirectedTo = redirectedTo;
    return response;
}

class JudgeCycleTest : public ::testing::TestWithParam<CycleCase> { };

TEST_P(JudgeCycleTest, GivesTheKindAndTheBannersReason)
{
    const CycleCase& c = GetParam();
    const CycleVerdict verdict = JudgeCycle(c.response, c.body, c.reconnect);
    EXPECT_EQ(verdict.kind, c.kind);
    EXPECT_EQ(verdict.reason, c.reason);
}

using Kind = CycleVerdict::Kind;
INSTANTIATE_TEST_SUITE_P(Answers, JudgeCycleTest,
    ::testing::Values(CycleCase{"Picture", Answer(200), CycleBody::Picture, false, Kind::Picture, {}},
        CycleCase{"Unauthorised", Answer(401), CycleBody::Other, false, Kind::Fault,
            QStringLiteral("HTTP 401: неверный пользователь или пароль")},
        CycleCase{"Forbidden", Answer(403), CycleBody::Other, true, Kind::Fault,
            QStringLiteral("HTTP 403: неверный пользователь или пароль")},
        CycleCase{"NotFound", Answer(404), CycleBody::Other, false, Kind::Fault,
            QStringLiteral("HTTP 404: нет такого ресурса на камере")},
        CycleCase{"ServerError", Answer(500), CycleBody::Other, false, Kind::Fault,
            QStringLiteral("HTTP 500: ошибка камеры")},
        CycleCase{"Unavailable", Answer(503), CycleBody::Other, false, Kind::Fault,
            QStringLiteral("HTTP 503: ошибка камеры")},
        CycleCase{
            "OtherStatus", Answer(418), CycleBody::Other, false, Kind::Fault, QStringLiteral("HTTP 418")},
        CycleCase{"NotJpeg", Answer(200), CycleBody::Other, false, Kind::Fault,
            QStringLiteral("ответ камеры — не JPEG")},
        CycleCase{
            "Damaged", Answer(200), CycleBody::Damaged, true, Kind::Fault, QStringLiteral("кадр повреждён")},
        CycleCase{"DamagedAfterABrokenTransfer", Answer(200, HttpFailure::Other), CycleBody::Damaged, false,
            Kind::Fault, QStringLiteral("передача прервана")},
        CycleCase{"DamagedAndLost", Answer(200, HttpFailure::Other), CycleBody::Damaged, true,
            Kind::NoConnection, {}},
        CycleCase{"RedirectLoop", Answer(302, HttpFailure::RedirectLoop), CycleBody::Other, false,
            Kind::Fault, QStringLiteral("слишком много перенаправлений")},
        CycleCase{"BrokenReconnectOff", Answer(200, HttpFailure::Other), CycleBody::Other, false, Kind::Fault,
            QStringLiteral("передача прервана")},
        CycleCase{"BrokenReconnectOn", Answer(200, HttpFailure::TimedOut), CycleBody::Other, true,
            Kind::NoConnection, {}},
        CycleCase{"NoAnswer", HttpResponse{}, CycleBody::Other, true, Kind::NoConnection, {}},
        CycleCase{"OverTheCap", Answer(200, HttpFailure::TooLarge), CycleBody::Other, true, Kind::Fault,
            QStringLiteral("кадр больше допустимого размера")},
        CycleCase{"OverTheCapBeginningLikeAPicture", Answer(200, HttpFailure::TooLarge), CycleBody::Damaged,
            false, Kind::Fault, QStringLiteral("кадр больше допустимого размера")},
        CycleCase{"PlainHttpToNginxsTlsPort", TlsPortAnswer(400), CycleBody::Other, false, Kind::Fault,
            QStringLiteral("на этом порту камера ждёт https:// — исправьте адрес")},
        CycleCase{"PlainHttpToABareTlsPort", TlsPortAnswer(0), CycleBody::Other, true, Kind::Fault,
            QStringLiteral("на этом порту камера ждёт https:// — исправьте адрес")},
        CycleCase{"LoginAskedWhereARedirectLed", AnswerFrom("10.0.0.9:81", 401), CycleBody::Other, false,
            Kind::Fault, QStringLiteral("HTTP 401: перенаправление на 10.0.0.9:81, а там нужен свой вход")},
        CycleCase{"NotFoundWhereARedirectLed", AnswerFrom("10.0.0.9:81", 404), CycleBody::Other, false,
            Kind::Fault, QStringLiteral("HTTP 404: нет такого ресурса на камере")}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(JudgeStream, ABrokenStreamIsAFaultWithItsOwnReason)
{
    EXPECT_EQ(JudgeStream(StreamFault::None).kind, Kind::Picture);
    const std::pair<StreamFault, QString> cases[] = {
        {StreamFault::WrongBoundary, QStringLiteral("в потоке другая граница кадров")},
        {StreamFault::NoBoundary, QStringLiteral("в потоке нет границ кадров")},
        {StreamFault::NotPictures, QStringLiteral("кадры потока — не JPEG")},
        {StreamFault::PartNeverEnds, QStringLiteral("кадр потока не кончается")},
        {StreamFault::EndlessHeaderLine, QStringLiteral("заголовок кадра потока не кончается")},
        {StreamFault::PartTooLarge, QStringLiteral("кадр больше допустимого размера")},
    };
    for (const auto& [fault, reason] : cases) {
        const CycleVerdict verdict = JudgeStream(fault);
        EXPECT_EQ(verdict.kind, Kind::Fault) << reason.toStdString();
        EXPECT_EQ(verdict.reason, reason);
    }
}

TEST(BadAddressText, PointsAtTheFixAndNeverRepeatsTheAddress)
{
    struct Case {
        const char* url;
        const char16_t* text;
    };
    for (const Case& c :
        {Case{"http://admin:pa55@10.0.0.5/snap.jpg",
             u"Пользователя и пароль не пишите в адресе камеры: укажите их в полях «Пользователь» и "
             u"«Пароль»"},
            Case{"http://::1:8080/snap.jpg",
                u"IPv6 адрес камеры пишется в квадратных скобках: http://[::1]:8080/..."},
            Case{"http://my cam/snap.jpg", u"Ошибка в IP адреса (имени домена) камеры!"}}) {
        UrlProblem problem = UrlProblem::None;
        ASSERT_FALSE(SplitUrl(c.url, &problem)) << c.url;
        const QString text = BadAddressText(problem);
        EXPECT_EQ(text, QString::fromUtf16(c.text)) << c.url;
        EXPECT_FALSE(text.contains(QStringLiteral("pa55")));
    }
}

TEST(ElapsedText, MinutesAndSecondsThenHours)
{
    EXPECT_EQ(ElapsedText(0ms), QStringLiteral("0:00"));
    // Fractions are dropped, not rounded up to 0:43.
    EXPECT_EQ(ElapsedText(42999ms), QStringLiteral("0:42"));
    EXPECT_EQ(ElapsedText(725s), QStringLiteral("12:05"));
    // 3723 s is 3600 + 2 * 60 + 3; after the hours the minutes take two digits.
    EXPECT_EQ(ElapsedText(3723s), QStringLiteral("1:02:03"));
}

class TileConditionTest : public ::testing::Test {
protected:
    TileCondition Make(ViewSettings settings)
    {
        return TileCondition(settings, m_start, [] { return 0.5; });
    }
    static PictureBody::Digest DigestOf(std::uint8_t seed)
    {
        PictureBody::Digest digest{};
        digest[0] = seed;
        return digest;
    }
    const Clock::time_point m_start = Clock::time_point() + 1000s;
    const CycleVerdict m_picture{};
    const CycleVerdict m_lost{CycleVerdict::Kind::NoConnection, {}};
};

TEST_F(TileConditionTest, LostCameraShowsTheTimeSinceTheLastPictureAndBacksOffUntilAPictureComes)
{
    TileCondition tile = Make(ViewSettings{true, 0, false});
    tile.OnCycle(m_picture, DigestOf(1), 100, m_start + 3s);
    EXPECT_FALSE(tile.IsRetrying());
    tile.OnCycle(m_lost, DigestOf(1), 0, m_start + 4s);
    EXPECT_EQ(tile.Pause(), 1000ms);
    // 45 - 3 = 42 s, counted from the last picture and not from the first loss at 4 s.
    EXPECT_EQ(tile.Banner(m_start + 45s), QStringLiteral("Нет связи 0:42"));
    tile.OnCycle(m_lost, DigestOf(1), 0, m_start + 50s);
    // The second loss in a row doubles the pause.
    EXPECT_EQ(tile.Pause(), 2000ms);
    tile.OnCycle(m_picture, DigestOf(2), 100, m_start + 60s);
    EXPECT_FALSE(tile.IsRetrying());
    EXPECT_EQ(tile.Banner(m_start + 61s), QString());
    tile.OnCycle(m_lost, DigestOf(2), 0, m_start + 62s);
    EXPECT_EQ(tile.Pause(), 1000ms) << "the first picture starts the back-off again";
}

TEST_F(TileConditionTest, WithoutAnyPictureTheTimeCountsFromTheStart)
{
    TileCondition tile = Make(ViewSettings{true, 0, false});
    tile.OnCycle(m_lost, {}, 0, m_start + 1s);
    // The loss came at 1 s, yet the count runs from m_start.
    EXPECT_EQ(tile.Banner(m_start + 12s), QStringLiteral("Нет связи 0:12"));
}

TEST_F(TileConditionTest, FaultShowsItsReasonAndPausesEvenWithTheSettingsOff)
{
    TileCondition tile = Make(ViewSettings{});
    const CycleVerdict fault{
        CycleVerdict::Kind::Fault, QStringLiteral("HTTP 401: неверный пользователь или пароль")};
    tile.OnCycle(fault, {}, 10, m_start);
    EXPECT_EQ(tile.Banner(m_start + 1s), fault.reason);
    EXPECT_EQ(tile.Pause(), 1000ms);
    for (int i = 0; i < 6; ++i)
        tile.OnCycle(fault, {}, 10, m_start);
    EXPECT_EQ(tile.Pause(), 9000ms); // at the cap: 8..10 s, the middle of it
}

TEST_F(TileConditionTest, AgeShowsAfterTenIntervalsOrFiveSecondsAndSameBytesCountAsStale)
{
    TileCondition tile = Make(ViewSettings{false, 0, true});
    // A picture a second: stale after 10 s.
    for (int i = 0; i <= 4; ++i)
        tile.OnCycle(
            m_picture, DigestOf(static_cast<std::uint8_t>(i)), 100, m_start + std::chrono::seconds(i));
    EXPECT_EQ(tile.StaleAfter(), 10000ms);
    // The newest picture came at 4 s, so its age is exactly 10 s and not yet over the limit; at 16
    // s it is 12 s.
    EXPECT_EQ(tile.Banner(m_start + 14s), QString());
    EXPECT_EQ(tile.Banner(m_start + 16s), QStringLiteral("Кадр 0:12 назад"));
    // A fresh picture clears it.
    tile.OnCycle(m_picture, DigestOf(9), 100, m_start + 16s);
    EXPECT_EQ(tile.Banner(m_start + 16s), QString());
    // The same bytes every 100 ms: the picture does not get younger.
    TileCondition same = Make(ViewSettings{false, 0, true});
    for (int i = 0; i <= 70; ++i)
        same.OnCycle(m_picture, DigestOf(7), 100, m_start + std::chrono::milliseconds(100 * i));
    // Ten intervals of 100 ms make only 1 s, so the lower bound applies.
    EXPECT_EQ(same.StaleAfter(), 5000ms) << "never under 5 s";
    // The last cycle was at 7 s too, but the digest has not changed since 0 s, so the age is 7 s.
    EXPECT_EQ(same.Banner(m_start + 7s), QStringLiteral("Кадр 0:07 назад"));
}

TEST_F(TileConditionTest, AgeOffShowsNothingForAStalePicture)
{
    TileCondition tile = Make(ViewSettings{});
    tile.OnCycle(m_picture, DigestOf(1), 100, m_start);
    EXPECT_EQ(tile.Banner(m_start + 600s), QString());
}

} // namespace
} // namespace tovi
