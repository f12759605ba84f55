#pragma once

namespace tovi::bench {

/// CPU time of the whole process so far, user and system, every thread, in seconds.
double ProcessCpuSeconds();

} // namespace tovi::bench
