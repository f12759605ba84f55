#pragma once

#include <optional>

#include <QString>

namespace tovi::bench {

/// A private folder for the workers' temporary files where a desktop keeps them: in memory
/// ($XDG_RUNTIME_DIR, else /dev/shm), or under $TOVI_BENCH_TEMP when that is set. Removed with
/// everything in it when the object goes.
class MemoryTempFolder final {
public:
    MemoryTempFolder();
    ~MemoryTempFolder();
    MemoryTempFolder(const MemoryTempFolder&) = delete;
    MemoryTempFolder& operator=(const MemoryTempFolder&) = delete;

    /// The folder with a trailing "/", or nullopt when it could not be made.
    const std::optional<QString>& Path() const { return m_path; }
    /// Where it was looked for.
    const QString& Parent() const { return m_parent; }

private:
    QString m_parent;
    std::optional<QString> m_path;
};

} // namespace tovi::bench
