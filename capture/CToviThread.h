#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include "capture/CaptureEnvironment.h"
#include "capture/CycleVerdict.h"
#include "capture/PictureBody.h"
#include "capture/SaveNotice.h"
#include "capture/TempFile.h"
#include "capture/TileCondition.h"
#include "capture/TilePainter.h"
#include "platform/image/DrawingSurface.h"
#include "platform/system/WorkerThread.h"

namespace tovi {

class HttpClient;
struct HttpResponse;
class StreamReader;

/// The capture worker of one viewer tile: downloads the camera's picture, draws it into the
/// tile and saves it when asked, cycle after cycle, until it is told to stop.
/// The viewer writes the control fields; the worker reads them between and inside cycles.
///
/// Threads: the viewer's (UI) thread creates, starts and configures the worker (the Set...
/// calls before Start), writes the atomics and calls SetCapture and SetTileRect at any time;
/// every other member is the worker thread's own. The drawing is TilePainter's.
class CToviThread final : public std::enable_shared_from_this<CToviThread> {
    struct Private { };

public:
    /// viewer: owner of the message box; dc: the layout's shared drawing surface;
    /// tile: 1 the single view, 2..4 the tiles of the 2+1 layout; rcTile: its place on dc.
    static std::shared_ptr<CToviThread> Create(QWidget* viewer, std::shared_ptr<DrawingSurface> dc,
        const QString& url, const QString& user, const QString& password, int tile, const QRect& rcTile,
        const CaptureEnvironment& env = {});
    CToviThread(Private, QWidget* viewer, std::shared_ptr<DrawingSurface> dc, const QString& url,
        const QString& user, const QString& password, int tile, const QRect& rcTile,
        const CaptureEnvironment& env);
    ~CToviThread();
    CToviThread(const CToviThread&) = delete;
    CToviThread& operator=(const CToviThread&) = delete;

    /// Creates the thread suspended at the lowest priority, hands the worker to WorkerOwner and
    /// resumes it. False when the thread could not be created; the worker then never runs.
    bool Start();
    /// The thread has ended (or was never started).
    bool IsEnded() const;
    /// Called once on the worker's thread when it has drawn its last mark and is about to end.
    /// Set before Start.
    void SetEndedCallback(std::function<void()> callback);
    /// Called on the worker's thread after each save and when a snapshot finds no picture.
    /// Set before Start.
    void SetSaveCallback(std::function<void(const SaveNotice&)> callback);
    /// How the camera's pictures are drawn turned (saved frames stay the camera's own bytes).
    /// Set before Start.
    void SetPictureTurn(PictureTurn turn) { m_painter.SetTurn(turn); }
    /// Guarded hand-over of the name and folder of saved frames; call before raising a save flag.
    void SetCapture(const QString& name, const QString& folder);
    /// The tile's new place on the surface (a resize, full screen, a new pixel ratio): the next
    /// draw goes there, and what the tile shows is drawn there again at once, without a new
    /// request. Any thread.
    void SetTileRect(const QRect& rcTile);

    // Control fields: written by the viewer, read by the worker.
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bSaveNext{false};
    std::atomic<bool> m_bSaveEvery{false};
    std::atomic<int> m_nZoom{0};
    std::atomic<int> m_nPanX{0};
    std::atomic<int> m_nPanY{0};

    /// The snapshot of a stopped single view: moves tile 1's temporary file into the program
    /// folder. The reason on failure: no_such_file_or_directory (no frame), file_exists, ...
    /// A file that holds no picture (an error page, nothing) is not saved: no frame. saved: the
    /// file's name on success.
    static std::error_code SavePausedFrame(const QString& programFolder, const QString& cameraName,
        const CaptureEnvironment& env = {}, QString* saved = nullptr);

private:
    friend class WorkerOwner; // the one that ends and joins the threads

    /// The worker's own HTTP client, with the pinned keys, and its stream reader.
    void MakeClient();
    void CaptureLoop();
    void CaptureCycle();
    /// False when the address cannot be split (the cycle ends at once) or the body was a stream
    /// (each of its parts was drawn and saved as it came).
    bool DownloadSnapshot();
    /// The download's end as the cycle takes it (m_response): false when no snapshot body came
    /// (a refused certificate, a stream, which ended or broke).
    bool EndDownload();
    /// A stream's newest complete part becomes the tile's file and is drawn and saved like a
    /// snapshot.
    void ShowStreamPart(const std::vector<std::uint8_t>& part);
    void DrawStatusMark(const QColor& colour);
    void DrawTileText(const QString& text, bool fillFirst);
    /// What the body is: a picture that decoded whole (drawn now, held to be drawn, or the very
    /// picture already showing), a damaged one, or none.
    CycleBody DrawFrame();
    /// A snapshot asked for saves the last whole picture; save-every saves this cycle's, when
    /// picture.
    void SaveFrame(bool picture);
    /// A snapshot that could not be saved is told why, and is asked for no more.
    void AnswerSnapshot(std::error_code error);
    /// The last whole picture into the tile's temporary file; false when it could not be written.
    bool WriteFrameFile();
    void JudgeFrame(CycleBody body, const HttpResponse& response);
    /// The cycle's verdict: the tile's condition, banner and pause.
    void Judge(const CycleVerdict& verdict);
    /// A piece of a single body, kept in memory.
    void WriteBody(const std::uint8_t* data, std::size_t size);
    void ShowBanner(TileCondition::Clock::time_point now);
    /// After a download: a key it pinned on first use is shown by its fingerprint.
    void NoteKeyLearnt();
    /// The wait before the next request: back-off, pause after a fault, frame-rate cap. Ends
    /// at once on stop.
    void AwaitNextRequest();
    void EndThread();
    /// Application quit: the worker stops and a prompt it waits on is cut short.
    void Abort();

    QPointer<QWidget> m_pViewer;
    std::shared_ptr<DrawingSurface> m_pDC;
    CaptureEnvironment m_env;
    QString m_szTempPath;
    QString m_strUrl;
    QString m_strUser;
    QString m_strPassword;
    // The URL split's results, kept as the worker's record of its last address: the download
    // takes the split's own values, so nothing reads these four.
    std::uint32_t m_dwServiceType = 0;
    QString m_strServer;
    QString m_strObject;
    std::uint16_t m_nPort = 80;
    QString m_strTempFile;
    PictureBody m_body; // the download in progress, or the last one
    // The last body that decoded whole: the picture on screen, what a snapshot saves.
    std::shared_ptr<const std::vector<std::uint8_t>> m_lastWhole;
    std::array<std::uint8_t, 1024> m_buffer{};
    std::uint32_t m_dwRead = 0;
    int m_nTile = 1;
    TilePainter m_painter;

    // Guards the two strings below. Plain standard strings, so a thread checker sees every access.
    std::mutex m_captureGuard;
    std::u16string m_strCaptureName;
    std::u16string m_strCaptureFolder;

    std::unique_ptr<HttpClient> m_http;     // lives on the worker's thread, one per worker
    std::unique_ptr<StreamReader> m_stream; // reads a body that is a stream

    // The camera's condition and the pace of requests (the worker's thread only).
    ViewSettings m_view;
    std::optional<TileCondition> m_condition;
    std::unique_ptr<HttpResponse> m_response; // the last download's; held so no network header is named
    QString m_strBanner;                      // the banner showing, empty for none
    // A key trusted on first use: its fingerprint shows once, in the banner, for a while.
    QString m_strKeyNotice;
    TileCondition::Clock::time_point m_keyNoticeUntil;
    TileCondition::Clock::time_point m_requestStart;
    TileCondition::Clock::time_point m_cycleEnd;
    std::optional<TileCondition::Clock::time_point> m_lastEverySave;
    int m_nSavedEvery = 0;
    std::function<void(const SaveNotice&)> m_saveNotice;

    std::atomic<bool> m_bAbort{false}; // application exit: cut a waiting prompt short
    std::atomic<bool> m_bEnded{true};
    std::atomic<bool> m_bStarted{false};
    std::function<void()> m_ended;
    WorkerThread m_thread;
};

} // namespace tovi
