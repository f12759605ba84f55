#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QString>

#include "capture/BackOff.h"
#include "platform/net/HttpClient.h"
#include "platform/system/LocalTime.h"
#include "platform/system/ViewSettings.h"
#include "platform/ui/WorkerPrompt.h"

namespace tovi {

/// The world a capture worker works in; every empty member means the real one.
struct CaptureEnvironment {
    /// The private temporary folder, ending in "/" (real: PrivateTempFolder).
    std::function<std::optional<QString>()> tempFolder;
    /// The local time of a save (real: CurrentLocalTime).
    std::function<LocalTime()> clock;
    /// Shows the bad-address box and waits for it (real: a box on the UI thread).
    std::shared_ptr<WorkerPrompt> prompt;
    /// Time-outs and the body cap of every download (tests shorten them).
    HttpLimits httpLimits;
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
