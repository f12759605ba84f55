#pragma once

namespace tovi::test {

/// True once the process has its own handler for signal (the SigCgt mask of /proc/<pid>/status).
bool CatchesSignal(long long pid, int signal);

} // namespace tovi::test
