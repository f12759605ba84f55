#pragma once

namespace tovi::test {

/// This process's resident size in MiB (VmRSS), for the memory figures of the benchmarks.
double ResidentMiB();

} // namespace tovi::test
