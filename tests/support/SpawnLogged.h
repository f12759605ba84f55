#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tovi::test {

/// Starts program with args (args[0] included) and this process's environment with extraEnv
/// ("NAME=value") put over it; its standard output and error go to outputFile (truncated, or
/// appended to). The child's pid, or -1 when it could not be started.
pid_t SpawnLogged(const std::string& program, std::vector<std::string> args,
    const std::vector<std::string>& extraEnv, const std::string& outputFile, bool append = false);

/// Runs program as SpawnLogged does and waits for it, at most limit (then it is killed); output
/// gets what it wrote. Its exit code, or -1 when it could not start or was killed by a signal.
int RunLogged(const std::string& program, std::vector<std::string> args,
    const std::vector<std::string>& extraEnv, std::string& output, std::chrono::steady_clock::duration limit);

/// Waits until ready() holds for the child pid. False when the child ends first, or when limit
/// passes (the child is then killed and reaped).
bool WaitUntilReady(pid_t pid, std::chrono::steady_clock::duration limit, const std::function<bool()>& ready);

/// Waits for the child pid to end, at most limit; then kills and reaps it. Its wait status.
int WaitOrKill(pid_t pid, std::chrono::steady_clock::duration limit);

} // namespace tovi::test
