#pragma once

#include <cstddef>
#include <memory>

namespace tovi {

class CToviThread;

/// Keeps stopped workers until their threads have ended, process-wide, so that a viewer can
/// go away while one of its workers is still inside a download. Used on the UI thread only.
class WorkerKeeper final {
public:
    /// Takes a worker that has been told to stop; released once IsEnded() says so.
    static void Keep(std::shared_ptr<CToviThread> worker);
    /// Releases the workers whose threads have ended.
    static void Sweep();
    /// Workers still kept.
    static std::size_t Count();
};

} // namespace tovi
