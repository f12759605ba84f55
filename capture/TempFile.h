#pragma once

#include <cstdint>
#include <vector>

#include <QString>

namespace tovi {

/// The tile's temporary picture file as a save writes it before it is renamed to its name:
/// created or written over in place and cut to length on Close, never through a symlink, with
/// the size of what was written, and a size cap.
class TempFile final {
public:
    TempFile();
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    /// False (errno set) when the file cannot be opened; later writes then do nothing.
    bool Open(const QString& path);
    /// Takes the bytes for the file; false once any write failed or the cap was passed.
    /// Everything taken is in the file when Close returns.
    bool Write(const std::uint8_t* data, std::size_t size);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    /// Every byte handed to Write reached the file.
    bool IsComplete() const { return m_bComplete; }
    std::uint64_t Size() const { return m_size; }

    /// The most a single body may put in the file.
    static constexpr std::uint64_t kMaxSize = 64ull * 1024 * 1024;
    static constexpr std::size_t kBufferSize = 64 * 1024;

private:
    bool Flush();

    int m_fd = -1;
    // Pieces are gathered before they go to the file: one system call per 64 KiB, not per 1 KiB.
    std::vector<std::uint8_t> m_pending;
    bool m_bComplete = false;
    std::uint64_t m_size = 0;
    std::uint64_t m_nInFile = 0; // bytes written to the file by this body
};

} // namespace tovi
