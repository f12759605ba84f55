/*
 * Loads a regular file into memory up to a byte limit, through a descriptor that is closed on
 * every way out. The type check asks the open descriptor, not the path, so it judges the very file
 * that is then read.
 */
#include "store/FileRead.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovi {

namespace {

class Fd final {
public:
    explicit Fd(int fd)
        : m_fd(fd)
    {
    }
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor twice.
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::filesystem::path& file, std::size_t limit)
{
    // Non-blocking so that a pipe or device in the file's place cannot hold up the caller; only
    // regular files are read.
    const Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.Get() < 0)
        return std::nullopt;
    struct stat info { };
    if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;

    // The reported size only guides the reservation; the loop runs to end of file or limit, so a
    // file that grows or shrinks meanwhile is handled.
    std::vector<std::uint8_t> bytes;
    if (info.st_size > 0)
        bytes.reserve(std::min(limit, static_cast<std::size_t>(info.st_size)));
    std::uint8_t chunk[65536];
    while (bytes.size() < limit) {
        // With limit 140 the first request is for 140 bytes; if 100 arrive, the next asks for 40.
        const std::size_t want = std::min(sizeof chunk, limit - bytes.size());
        const ssize_t got = ::read(fd.Get(), chunk, want);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            // Drops what was gathered, so a caller never takes part of a file for the whole.
            return std::nullopt;
        }
        if (got == 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return bytes;
}

} // namespace tovi
