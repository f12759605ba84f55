/*
 * Picks a parent folder from the environment, makes a folder in it named after the process id, and
 * deletes that again on destruction.
 */
#include "bench/support/MemoryTempFolder.h"

#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "platform/system/TempFolder.h"

namespace tovi::bench {

MemoryTempFolder::MemoryTempFolder()
    : m_parent(qEnvironmentVariableIsSet("TOVI_BENCH_TEMP") ? qEnvironmentVariable("TOVI_BENCH_TEMP")
            : qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")  ? qEnvironmentVariable("XDG_RUNTIME_DIR")
                                                            : QStringLiteral("/dev/shm"))
    , m_path(MakePrivateFolder(m_parent, QStringLiteral("tovi-bench-%1").arg(getpid())))
{
}

MemoryTempFolder::~MemoryTempFolder()
{
    if (!m_path)
        return;
    // With an error code, a file that cannot be removed does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_path->toStdString(), ec);
}

} // namespace tovi::bench
