#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QString>

#include "capture/BackOff.h"
#include "platform/system/LocalTime.h"
#include "platform/system/ViewSettings.h"
#include "platform/ui/WorkerPrompt.h"

namespace tovi {

struct HttpLimits;

/// An HttpLimits held by value, so that the layers above capture, which set up workers but never
/// download, need no network header: tests write `env.httpLimits->stallTime = 2s`.
class HeldHttpLimits final {
public:
    HeldHttpLimits(); ///< the real limits
    HeldHttpLimits(const HeldHttpLimits& other);
    HeldHttpLimits& operator=(const HeldHttpLimits& other);
    ~HeldHttpLimits();

    HttpLimits* operator->() { return m_limits.get(); }
    const HttpLimits& operator*() const { return *m_limits; }

private:
    std::unique_ptr<HttpLimits> m_limits;
};

/// The world a capture worker works in; every empty member means the real one.
struct CaptureEnvironment {
    /// The private temporary folder, ending in "/" (real: PrivateTempFolder).
    std::function<std::optional<QString>()> tempFolder;
    /// The local time of a save (real: CurrentLocalTime).
    std::function<LocalTime()> clock;
    /// Shows the bad-address box and waits for it (real: a box on the UI thread).
    std::shared_ptr<WorkerPrompt> prompt;
    /// Time-outs and the body cap of every download (tests shorten them).
    HeldHttpLimits httpLimits;
    /// Tests: the authority file TLS certificates are checked against (real: the system's store).
    std::string tlsAuthorityFile;
    /// Tests: the thread cannot be created.
    bool failThreadCreation = false;
    /// The viewer's settings (real: read from Tovi.ini when the worker is made).
    std::optional<ViewSettings> view;
    /// The spread of the back-off's waits (real: a generator of the worker's own).
    BackOff::Random random;
    /// The first wait of the back-off, of which the later ones are multiples (tests shorten it).
    std::chrono::milliseconds backOffUnit{1000};
    /// Tests and benchmarks: called on the worker's thread after every cycle.
    std::function<void()> cycleDone;
};

} // namespace tovi
