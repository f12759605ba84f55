/*
 * Turns the end of a download cycle into a verdict for the tile. The response and what its body
 * proved to be run through an ordered list of tests, and the first match decides, so their order
 * is part of the logic. A fault carries a text for the user, a lost connection carries none, and a
 * default verdict stands for a whole picture or a stream without fault.
 */
#include "capture/CycleVerdict.h"

#include <QCoreApplication>

#include "platform/net/HttpClient.h"
#include "platform/net/MjpegParser.h"
#include "platform/net/UrlSplit.h"
#include "platform/ui/StringTable.h"
#include "res/Numbers.h"

namespace tovi {

namespace {

CycleVerdict Fault(const QString& reason)
{
    return CycleVerdict{CycleVerdict::Kind::Fault, reason};
}

// The usual statuses get a Russian reason, the rest their number.
QString StatusText(long status)
{
    const int code = static_cast<int>(status);
    // Zero marks a status without a text of its own: 503 gives its number with the camera-error
    // text, 418 its number alone.
    int reason = 0;
    if (status == 401 || status == 403)
        reason = str::BadLogin;
    else if (status == 404)
        reason = str::NoSuchResource;
    else if (status >= 500 && status <= 599)
        reason = str::CameraError;
    if (reason == 0)
        return FormatString(str::HttpStatus, {code});
    return FormatString(str::HttpStatusText, {code, LoadString(reason)});
}

} // namespace

CycleVerdict JudgeCycle(const HttpResponse& response, CycleBody body, bool reconnect)
{
    // Refused, not lost, and never whole however it begins: asked for again only after the pause.
    if (response.failure == HttpFailure::TooLarge)
        return Fault(LoadString(str::BodyTooLarge));
    // A whole picture outranks every test below, so an error status or a time-out after it does
    // not count.
    if (body == CycleBody::Picture)
        return {};
    // Tested before the status, or a loop that ended on a 302 would show only that number.
    if (response.failure == HttpFailure::RedirectLoop)
        return Fault(LoadString(str::RedirectLoop));
    if (response.outcome == HttpOutcome::NoResponse)
        return CycleVerdict{CycleVerdict::Kind::NoConnection, {}};
    // Before the status: nginx answers plain HTTP on its TLS port with a 400 page.
    if (response.httpsExpected)
        return Fault(LoadString(str::HttpsExpected));
    // The camera sent us to an address of its own choosing, which never gets its password.
    if ((response.status == 401 || response.status == 403) && !response.redirectedTo.empty())
        return Fault(FormatString(str::HttpStatusText,
            {static_cast<int>(response.status),
                FormatString(str::LoginElsewhere, {QString::fromStdString(response.redirectedTo)})}));
    // A 401 that came without a redirect gets its bad-login text here.
    if (response.status >= 300)
        return Fault(StatusText(response.status));
    // The answer began but did not end: a lost connection, not a wrong answer.
    if (response.failure == HttpFailure::TimedOut || response.failure == HttpFailure::Other) {
        if (reconnect)
            return CycleVerdict{CycleVerdict::Kind::NoConnection, {}};
        return Fault(LoadString(str::TransferBroken));
    }
    if (body == CycleBody::Damaged)
        return Fault(LoadString(str::FrameDamaged));
    return Fault(LoadString(str::NotJpeg));
}

CycleVerdict JudgeStream(StreamFault fault)
{
    // With no default label, compilers can warn about an unhandled enumerator; at run time one
    // would pass as no fault.
    switch (fault) {
    case StreamFault::None:
        break;
    case StreamFault::WrongBoundary:
        return Fault(LoadString(str::StreamWrongBoundary));
    case StreamFault::NoBoundary:
        return Fault(LoadString(str::StreamNoBoundary));
    case StreamFault::NotPictures:
        return Fault(LoadString(str::StreamNotPictures));
    case StreamFault::PartNeverEnds:
        return Fault(LoadString(str::StreamPartNeverEnds));
    case StreamFault::EndlessHeaderLine:
        return Fault(LoadString(str::StreamEndlessHeader));
    case StreamFault::PartTooLarge:
        return Fault(LoadString(str::BodyTooLarge));
    }
    return {};
}

QString BadAddressText(UrlProblem problem)
{
    if (problem == UrlProblem::UserInfo)
        return LoadString(str::AddressHasLogin);
    if (problem == UrlProblem::BareIpv6)
        return LoadString(str::AddressBareIpv6);
    // Qt finds the translation by this context and source text together; if either changes, the
    // untranslated text appears.
    return QCoreApplication::translate("CToviThread", "Ошибка в IP адреса (имени домена) камеры!");
}

QString ElapsedText(std::chrono::milliseconds elapsed)
{
    // Part seconds are dropped, and a negative span shows as 0:00.
    const long long total = std::max<long long>(0, elapsed.count() / 1000);
    const long long hours = total / 3600;
    // For 3725 s: 62 whole minutes, less the full hour, leave 2, which gives 1:02:05.
    const long long minutes = total / 60 % 60;
    const long long seconds = total % 60;
    const QString tail = QString::number(seconds).rightJustified(2, QLatin1Char('0'));
    if (hours > 0)
        return QString::number(hours) + QLatin1Char(':')
            + QString::number(minutes).rightJustified(2, QLatin1Char('0')) + QLatin1Char(':') + tail;
    // Under an hour the minutes are not padded: 125 s gives 2:05.
    return QString::number(minutes) + QLatin1Char(':') + tail;
}

} // namespace tovi
