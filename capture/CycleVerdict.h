#pragma once

#include <chrono>

#include <QString>

namespace tovi {

struct HttpResponse;
enum class StreamFault; // platform/net/MjpegParser.h
enum class UrlProblem : int;

/// What one download brought, as the tile tells it.
struct CycleVerdict {
    enum class Kind {
        Picture,      ///< the body is a picture
        Fault,        ///< the camera answered with something that is not a picture
        NoConnection, ///< no answer, a broken transfer or the download limit (reconnect on)
    };
    Kind kind = Kind::Picture;
    QString reason; ///< one line for the tile's banner (faults)
};

/// What the decoder made of a body.
enum class CycleBody {
    Picture, ///< it decoded whole (or is the very picture showing)
    Damaged, ///< it begins as a JPEG but does not decode whole: cut short, ended early, broken
    Other,   ///< no JPEG at all: an error page, nothing
};

/// Judges a download: what its body decoded as and what came back. With reconnect off a broken
/// transfer is a fault like any other answer that is not a picture.
CycleVerdict JudgeCycle(const HttpResponse& response, CycleBody body, bool reconnect);

/// A broken stream as a fault: the stream's reason for the banner (StreamFault::None: a picture).
CycleVerdict JudgeStream(StreamFault fault);
/// What the bad-address box says of an address that was refused (never the address itself: it
/// may hold a password).
QString BadAddressText(UrlProblem problem);

/// "0:42", "12:05", "1:02:03".
QString ElapsedText(std::chrono::milliseconds elapsed);

} // namespace tovi
