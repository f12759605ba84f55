/*
 * Reads a process's state from Linux's /proc, afresh on each call; a file that cannot be opened
 * gives false.
 */
#include "tests/support/ProcessStatus.h"

#include <fstream>
#include <string>

namespace tovi::test {

bool CatchesSignal(long long pid, int signal)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // The mask is hexadecimal with signal n at bit n - 1: SIGTERM, 15, is bit 14, so a mask of
        // 4000 gives true.
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1u;
    }
    return false;
}

bool WaitsInEventLoop(long long pid)
{
    std::ifstream wchan("/proc/" + std::to_string(pid) + "/wchan");
    std::string name;
    wchan >> name;
    return name.find("poll") != std::string::npos;
}

} // namespace tovi::test
