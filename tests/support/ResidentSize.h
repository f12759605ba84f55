#pragma once

namespace tovi::test {

/// This process's resident size in MiB (VmRSS), for the memory figures of the benchmarks.
double ResidentMiB();
/// The same of another process of this user (0 when it cannot be read).
double ResidentMiB(int pid);

} // namespace tovi::test
