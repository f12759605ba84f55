/*
 * Picks the VmRSS line out of a /proc status file and turns its kB into MiB.
 */
#include "tests/support/ResidentSize.h"

#include <fstream>
#include <string>

namespace tovi::test {
namespace {

double ResidentMiBFrom(const std::string& statusFile)
{
    std::ifstream status(statusFile);
    for (std::string line; std::getline(status, line);) {
        // stod skips the blanks and stops at the unit, so "20480 kB" gives 20.0.
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

} // namespace

double ResidentMiB()
{
    return ResidentMiBFrom("/proc/self/status");
}

double ResidentMiB(int pid)
{
    return ResidentMiBFrom("/proc/" + std::to_string(pid) + "/status");
}

} // namespace tovi::test
