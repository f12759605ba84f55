#pragma once

namespace tovi::test {

/// True once the process has its own handler for signal (the SigCgt mask of /proc/<pid>/status).
bool CatchesSignal(long long pid, int signal);
/// True while the process sleeps in its event loop (it has passed its start-up).
bool WaitsInEventLoop(long long pid);

} // namespace tovi::test
