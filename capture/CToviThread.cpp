#include "capture/CToviThread.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <QCoreApplication>
#include <QFile>

#include "capture/FrameFit.h"
#include "capture/RequestPace.h"
#include "capture/StreamReader.h"
#include "capture/WorkerOwner.h"
#include "platform/image/JpegDecoder.h"
#include "platform/net/HttpClient.h"
#include "platform/net/UrlSplit.h"
#include "platform/system/ExtensionSettings.h"
#include "platform/system/FileRename.h"
#include "platform/system/PinnedKeys.h"
#include "platform/system/TempFolder.h"
#include "platform/system/Utf16Text.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/StringTable.h"
#include "res/Numbers.h"

namespace tovi {

namespace {

const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kAmber(255, 176, 0);                  // waiting to try a failing camera again
constexpr std::chrono::seconds kKeyNoticeTime{10}; // long enough to read a fingerprint
// How long a request that brings nothing may keep a snapshot waiting while no picture is shown.
constexpr std::chrono::seconds kNoPictureYet{2};

using SteadyClock = TileCondition::Clock;

std::shared_ptr<WorkerPrompt> SharedPrompt()
{
    static const auto prompt = std::make_shared<WorkerPrompt>();
    return prompt;
}

std::optional<QString> TempFolderOf(const CaptureEnvironment& env)
{
    return env.tempFolder ? env.tempFolder() : PrivateTempFolder();
}

LocalTime TimeOf(const CaptureEnvironment& env)
{
    return env.clock ? env.clock() : CurrentLocalTime();
}

QString TempFileName(const QString& folder, int tile)
{
    return folder + QString::number(tile) + QStringLiteral("Temp.~pg");
}

// A camera name becomes part of a file name in the program folder; one that could leave that
// folder (or name no file) is refused like a failed rename.
bool IsPlainFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

// The whole temporary file, read with one call for its known size (a download never makes it
// larger than the cap); nullopt when it cannot be read or holds nothing.
std::optional<std::vector<std::uint8_t>> ReadPictureFile(const QString& name)
{
    if (name.isEmpty())
        return std::nullopt;
    const int fd = open(QFile::encodeName(name).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<std::vector<std::uint8_t>> bytes;
    struct stat info { };
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0
        && static_cast<std::uint64_t>(info.st_size) <= TempFile::kMaxSize) {
        bytes.emplace(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        while (done < bytes->size()) {
            const ssize_t got = read(fd, bytes->data() + done, bytes->size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += static_cast<std::size_t>(got);
        }
        bytes->resize(done);
    }
    close(fd);
    return bytes;
}

// Whether the file holds a picture: what a save may keep.
bool HoldsPicture(const QString& name)
{
    const std::optional<std::vector<std::uint8_t>> bytes = ReadPictureFile(name);
    return bytes && DecodeJpeg(*bytes, QSize(1, 1)).has_value();
}

int CertificateText(TlsProblem problem)
{
    switch (problem) {
    case TlsProblem::KeyChanged:
        return str::CertificateChanged;
    case TlsProblem::Expired:
        return str::CertificateExpired;
    case TlsProblem::OtherName:
        return str::CertificateOtherName;
    case TlsProblem::UnknownAuthority:
        return str::CertificateUnknownAuthority;
    case TlsProblem::None:
    case TlsProblem::Other:
        break;
    }
    return str::CertificateOther;
}

} // namespace

std::shared_ptr<CToviThread> CToviThread::Create(QWidget* viewer, std::shared_ptr<DrawingSurface> dc,
    const QString& url, const QString& user, const QString& password, int tile, const QRect& rcTile,
    const CaptureEnvironment& env)
{
    return std::make_shared<CToviThread>(
        Private{}, viewer, std::move(dc), url, user, password, tile, rcTile, env);
}

CToviThread::CToviThread(Private, QWidget* viewer, std::shared_ptr<DrawingSurface> dc, const QString& url,
    const QString& user, const QString& password, int tile, const QRect& rcTile,
    const CaptureEnvironment& env)
    : m_pViewer(viewer)
    , m_pDC(std::move(dc))
    , m_env(env)
    , m_strUrl(url)
    , m_strUser(user)
    , m_strPassword(password)
    , m_nTile(tile)
    , m_painter(m_pDC, rcTile)
    , m_view(env.view ? *env.view : ViewSettings::Read(Extension()))
    , m_response(std::make_unique<HttpResponse>())
{
    if (!m_env.prompt)
        m_env.prompt = SharedPrompt();
}

CToviThread::~CToviThread() = default;

bool CToviThread::Start()
{
    // A worker runs once: a second start, even after the end, is refused.
    if (m_bStarted.exchange(true))
        return false;
    if (m_env.failThreadCreation || !m_pDC)
        return false;
    m_bEnded = false;
    std::shared_ptr<CToviThread> self = shared_from_this();
    if (!m_thread.Create([self] { self->CaptureLoop(); })) {
        m_bEnded = true;
        return false;
    }
    // Owned before its first cycle, so that the end of the application cannot miss it.
    WorkerOwner::Instance().Adopt(self);
    m_thread.Resume();
    return true;
}

bool CToviThread::IsEnded() const
{
    return m_bEnded;
}

void CToviThread::SetEndedCallback(std::function<void()> callback)
{
    m_ended = std::move(callback);
}

void CToviThread::SetSaveCallback(std::function<void(const SaveNotice&)> callback)
{
    m_saveNotice = std::move(callback);
}

void CToviThread::SetCapture(const QString& name, const QString& folder)
{
    std::u16string newName = name.toStdU16String();
    std::u16string newFolder = folder.toStdU16String();
    std::lock_guard lock(m_captureGuard);
    m_strCaptureName = std::move(newName);
    m_strCaptureFolder = std::move(newFolder);
}

void CToviThread::SetTileRect(const QRect& rcTile)
{
    m_painter.SetTileRect(rcTile);
}

void CToviThread::Abort()
{
    m_bAbort = true;
    m_bStop = true;
    m_env.prompt->WakeAll();
}

void CToviThread::MakeClient()
{
    TlsTrust trust;
    trust.caFile = m_env.tlsAuthorityFile;
    trust.pinned = [](const std::string& hostPort) {
        return PinnedKey(QString::fromStdString(hostPort)).toStdString();
    };
    trust.pin = [](const std::string& hostPort, const std::string& key) {
        PinKey(QString::fromStdString(hostPort), QString::fromStdString(key));
    };
    m_http = std::make_unique<HttpClient>(*m_env.httpLimits, std::move(trust));
    // A camera that keeps the request waiting (it hangs, it drips) must not keep a snapshot
    // waiting: the picture on screen is saved; with none, a request that has brought nothing
    // for a while tells the snapshot so (a first picture on its way is waited for).
    m_http->SetWaitingHook([this] {
        if (m_bSaveNext
            && (m_lastWhole || (m_body.Size() == 0 && SteadyClock::now() - m_requestStart > kNoPictureYet)))
            SaveFrame(false);
    });
    m_stream = std::make_unique<StreamReader>(
        *m_http, m_bStop, [this] { return RequestPace::Gap(m_pDC->RefreshInterval(), m_view.frameCap); },
        [this] { DrawStatusMark(kRed); },
        [this](const std::vector<std::uint8_t>& part) { ShowStreamPart(part); });
}

void CToviThread::CaptureLoop()
{
    m_szTempPath = TempFolderOf(m_env).value_or(QString());
    // Without a private folder there is no file to download into: every download is lost,
    // nothing is written anywhere else.
    if (!m_szTempPath.isEmpty())
        m_strTempFile = TempFileName(m_szTempPath, m_nTile);
    MakeClient();
    m_condition.emplace(m_view, SteadyClock::now(), m_env.random, m_env.backOffUnit);
    // No picture can ever come: the tile says why instead of loading for ever.
    if (m_strTempFile.isEmpty())
        DrawTileText(LoadString(str::NoTempFolder), true);
    else
        DrawTileText(QCoreApplication::translate("CToviThread", "Загрузка..."), false);
    m_nZoom = 0;
    m_nPanX = 0;
    m_nPanY = 0;
    while (!m_bStop) {
        CaptureCycle();
        if (m_env.cycleDone)
            m_env.cycleDone();
        AwaitNextRequest();
    }
    // The newest picture is shown before the stop mark, unless the program is ending.
    m_painter.Finish(!m_bAbort);
    DrawStatusMark(kRed);
    m_stream.reset();
    m_http.reset();
    // The single view's file is the frame a snapshot of the stopped view saves: the last whole
    // picture, the one on screen. The other tiles keep none.
    if (!m_strTempFile.isEmpty() && !(m_nTile == 1 && m_lastWhole && WriteFrameFile()))
        EmptyFileNoFollow(m_strTempFile);
    EndThread();
}

void CToviThread::EndThread()
{
    std::function<void()> ended = std::move(m_ended);
    m_bEnded = true;
    if (ended)
        ended();
}

void CToviThread::CaptureCycle()
{
    DrawStatusMark(kRed);
    m_requestStart = SteadyClock::now();
    if (!DownloadSnapshot()) {
        SaveFrame(false);
        return;
    }
    const CycleBody body = DrawFrame();
    JudgeFrame(body, *m_response);
    SaveFrame(body == CycleBody::Picture);
}

void CToviThread::JudgeFrame(CycleBody body, const HttpResponse& response)
{
    Judge(JudgeCycle(response, body, m_view.reconnect));
}

void CToviThread::Judge(const CycleVerdict& verdict)
{
    m_cycleEnd = SteadyClock::now();
    // Without reconnect a lost camera ends the worker with the error text, as it always did.
    if (verdict.kind == CycleVerdict::Kind::NoConnection && !m_view.reconnect)
        return;
    m_condition->OnCycle(verdict, m_body.Result(), m_body.Size(), m_cycleEnd);
    // Without a private folder the tile keeps saying so: the camera is not at fault, though
    // the pause after a cycle without a picture still spares it.
    if (!m_strTempFile.isEmpty())
        ShowBanner(m_cycleEnd);
}

void CToviThread::NoteKeyLearnt()
{
    if (m_response->keyLearnt.empty())
        return;
    m_strKeyNotice
        = FormatString(str::KeyLearnt, {KeyFingerprint(QString::fromStdString(m_response->keyLearnt))});
    m_keyNoticeUntil = SteadyClock::now() + kKeyNoticeTime;
}

void CToviThread::ShowBanner(SteadyClock::time_point now)
{
    QString text = m_condition->Banner(now);
    // What the camera's condition says comes first; the new key's fingerprint fills a quiet tile.
    if (text.isEmpty() && now < m_keyNoticeUntil)
        text = m_strKeyNotice;
    if (text == m_strBanner)
        return;
    m_painter.ShowBanner(text);
    m_strBanner = text;
}

void CToviThread::AwaitNextRequest()
{
    // A camera faster than the screen is asked once per refresh: more could never be seen.
    const SteadyClock::time_point until = RequestPace::NextRequestAt(
        m_cycleEnd, m_condition->Pause(), m_requestStart, m_view.frameCap, m_pDC->RefreshInterval());
    if (m_bStop || SteadyClock::now() >= until)
        return;
    if (m_condition->IsRetrying())
        DrawStatusMark(kAmber);
    RequestPace::WaitUntil(until, m_bStop, [this] {
        if (!m_strBanner.isEmpty())
            ShowBanner(SteadyClock::now());
        // A snapshot is answered during the pause too, not at the next picture.
        if (m_bSaveNext)
            SaveFrame(false);
    });
}

bool CToviThread::DownloadSnapshot()
{
    UrlProblem problem = UrlProblem::None;
    const std::optional<SplitUrlResult> split = SplitUrl(m_strUrl.toStdString(), &problem);
    if (!split) {
        m_env.prompt->Show(m_pViewer, BadAddressText(problem), MB_ICONHAND, m_bAbort);
        m_bStop = true;
        return false;
    }
    m_dwServiceType = split->serviceType;
    m_strServer = QString::fromStdString(split->server);
    m_strObject = QString::fromStdString(split->object);
    m_nPort = split->port;

    // The body is kept in memory as it arrives.
    m_body.Begin();
    const HttpRequest request{split->server, split->port, split->object, m_strUser.toStdString(),
        m_strPassword.toStdString(), split->secure};
    *m_response = m_http->Get(request, [this](const std::uint8_t* data, std::size_t size) {
        if (!m_stream->IsDecided()) {
            const StreamReader::Start start = m_stream->Recognise(data, size);
            DrawStatusMark(kGreen);
            if (start == StreamReader::Start::Single) {
                const std::vector<std::uint8_t> first = m_stream->TakeSniffed();
                WriteBody(first.data(), first.size());
            }
            return;
        }
        if (m_stream->IsReading()) {
            DrawStatusMark(kGreen);
            m_stream->Feed(data, size);
            return;
        }
        WriteBody(data, size);
        DrawStatusMark(kGreen);
        // A snapshot asked for during a long download saves the picture on screen; with none
        // yet it waits for this one.
        if (m_bSaveNext && m_lastWhole)
            SaveFrame(false);
    });
    // A body too short to tell is a single one.
    if (!m_stream->IsDecided()) {
        const std::vector<std::uint8_t> first = m_stream->TakeSniffed();
        WriteBody(first.data(), first.size());
    }
    NoteKeyLearnt();
    return EndDownload();
}

void CToviThread::WriteBody(const std::uint8_t* data, std::size_t size)
{
    for (std::size_t done = 0; done < size; done += m_dwRead) {
        m_dwRead = static_cast<std::uint32_t>(std::min(size - done, m_buffer.size()));
        std::memcpy(m_buffer.data(), data + done, m_dwRead);
        m_body.Append(m_buffer.data(), m_dwRead);
    }
}

bool CToviThread::EndDownload()
{
    const HttpResponse& response = *m_response;
    // A refused certificate is not retried: nothing was sent, and nothing will be.
    if (response.failure == HttpFailure::Certificate) {
        DrawTileText(LoadString(CertificateText(response.tls)), true);
        m_bStop = true;
        m_stream->End();
        return false;
    }
    const StreamReader::Ended stream = m_stream->End();
    // A broken stream is a camera's fault like a wrong answer: its reason, the pause, again.
    if (stream.fault != StreamFault::None) {
        Judge(JudgeStream(stream.fault));
        return false;
    }
    // A stream that ends or breaks, unless stopped, is a failed request.
    const bool stopped
        = response.failure == HttpFailure::Cancelled || response.failure == HttpFailure::Aborted;
    const bool failed = response.outcome == HttpOutcome::NoResponse || (stream.streamed && !stopped);
    if (failed && !m_view.reconnect) {
        const QString text = QCoreApplication::translate("CToviThread", "Ошибка загрузки...");
        // A stream that ended keeps its last picture under the text.
        if (stream.streamed && m_lastWhole) {
            m_painter.ShowBanner(text);
            m_strBanner = text;
        } else {
            DrawTileText(text, true);
        }
        m_bStop = true;
    }
    if (stream.streamed) {
        // With reconnect a stream that ends or breaks is a lost connection: shown, then asked
        // for again after the back-off.
        if (failed && m_view.reconnect)
            Judge(CycleVerdict{CycleVerdict::Kind::NoConnection, {}});
        return false;
    }
    // The read that finds the end of the body.
    m_dwRead = 0;
    DrawStatusMark(kGreen);
    return true;
}

void CToviThread::ShowStreamPart(const std::vector<std::uint8_t>& part)
{
    m_body.Begin();
    m_body.Append(part.data(), part.size());
    const CycleBody body = DrawFrame();
    // A part that does not decode whole is a cycle without a picture, in the middle of a stream
    // that answered.
    if (body != CycleBody::Other)
        JudgeFrame(body, HttpResponse{HttpOutcome::Response, 200, {}, HttpFailure::None, TlsProblem::None});
    SaveFrame(body == CycleBody::Picture);
    if (m_env.cycleDone)
        m_env.cycleDone();
}

void CToviThread::DrawStatusMark(const QColor& colour)
{
    m_painter.DrawStatusMark(colour);
}

void CToviThread::DrawTileText(const QString& text, bool fillFirst)
{
    m_painter.DrawTileText(text, fillFirst);
}

CycleBody CToviThread::DrawFrame()
{
    const TilePainter::PictureKey key{m_body.Result(), m_body.Size(), m_nZoom, m_nPanX, m_nPanY};
    // Without a private folder, or past the cap, the download is lost.
    if (m_strTempFile.isEmpty() || !m_body.IsComplete())
        return CycleBody::Other;
    // The same bytes as the picture showing (or held to be shown), drawn the same way: nothing
    // to do, and it decoded whole before.
    if (m_painter.IsShowing(key))
        return CycleBody::Picture;
    // An error page or an empty body is no picture; the one showing stays.
    if (!LooksLikeJpeg(m_body.Bytes()))
        return CycleBody::Other;
    // Decoded here, for the verdict; the painter only stretches the pixels.
    std::optional<DecodedPicture> picture = m_painter.Decode(m_body.Bytes(), key.zoom, key.panX, key.panY);
    if (!picture)
        return CycleBody::Damaged;
    m_lastWhole = std::make_shared<const std::vector<std::uint8_t>>(m_body.Take());
    m_painter.ShowPicture(key, m_lastWhole, std::move(*picture));
    return CycleBody::Picture;
}

bool CToviThread::WriteFrameFile()
{
    TempFile file;
    if (!file.Open(m_strTempFile))
        return false;
    file.Write(m_lastWhole->data(), m_lastWhole->size());
    file.Close();
    return file.IsComplete();
}

void CToviThread::SaveFrame(bool picture)
{
    const bool snapshot = m_bSaveNext;
    if (!snapshot && !(picture && m_bSaveEvery))
        return;
    // The snapshot saves the last whole picture, the one on screen, whatever this cycle
    // brought; without one it is answered at once.
    if (!m_lastWhole) {
        if (snapshot)
            AnswerSnapshot(std::make_error_code(std::errc::no_such_file_or_directory));
        return;
    }
    const SteadyClock::time_point now = SteadyClock::now();
    if (!snapshot && m_view.frameCap > 0 && m_lastEverySave
        && now - *m_lastEverySave
            < std::chrono::duration_cast<SteadyClock::duration>(std::chrono::seconds(1)) / m_view.frameCap)
        return;
    std::u16string capturedName;
    std::u16string capturedFolder;
    {
        std::lock_guard lock(m_captureGuard);
        capturedName = m_strCaptureName;
        capturedFolder = m_strCaptureFolder;
    }
    const QString name = ToQString(capturedName);
    const QString folder = ToQString(capturedFolder);
    if (!IsPlainFileName(name) || m_strTempFile.isEmpty())
        return;
    const LocalTime t = TimeOf(m_env);
    const QString target = folder + name
        + QString::asprintf(
            "_%u-%u-%u-%u_%u%u%u.jpg", t.hour, t.minute, t.second, t.milliseconds, t.year, t.month, t.day);
    // Written in the private folder, then renamed without replacing anything.
    if (!WriteFrameFile())
        return AnswerSnapshot(snapshot ? std::make_error_code(std::errc::io_error) : std::error_code());
    if (!RenameNoReplace(m_strTempFile, target))
        return AnswerSnapshot(snapshot ? std::error_code(errno, std::generic_category()) : std::error_code());
    m_bSaveNext = false;
    if (!snapshot) {
        m_lastEverySave = now;
        ++m_nSavedEvery;
    }
    if (m_saveNotice)
        m_saveNotice(SaveNotice{target, snapshot, m_nSavedEvery, {}});
}

void CToviThread::AnswerSnapshot(std::error_code error)
{
    if (!error)
        return;
    m_bSaveNext = false;
    if (m_saveNotice)
        m_saveNotice(SaveNotice{{}, true, m_nSavedEvery, error});
}

std::error_code CToviThread::SavePausedFrame(
    const QString& programFolder, const QString& cameraName, const CaptureEnvironment& env, QString* saved)
{
    const std::optional<QString> temp = TempFolderOf(env);
    if (!temp)
        return std::make_error_code(std::errc::no_such_file_or_directory);
    if (!IsPlainFileName(cameraName))
        return std::make_error_code(std::errc::invalid_argument);
    const LocalTime t = TimeOf(env);
    const QString target = programFolder + cameraName
        + QString::asprintf("_%u-%u-%u_%u%u%u.jpg", t.hour, t.minute, t.second, t.year, t.month, t.day);
    const QString source = TempFileName(*temp, 1);
    if (!HoldsPicture(source))
        return std::make_error_code(std::errc::no_such_file_or_directory);
    if (!RenameNoReplace(source, target))
        return std::error_code(errno, std::generic_category());
    if (saved)
        *saved = target;
    return {};
}

} // namespace tovi
