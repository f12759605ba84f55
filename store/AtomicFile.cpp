#include "store/AtomicFile.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <random>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovi {

namespace {

constexpr int TempAttempts = 8;

std::error_code LastError() { return {errno, std::generic_category()}; }

std::string RandomSuffix()
{
    std::random_device device;
    std::array<char, 9> text{};
    std::snprintf(text.data(), text.size(), "%08x", static_cast<unsigned>(device()));
    return text.data();
}

std::error_code WriteAll(int fd, std::span<const std::uint8_t> content)
{
    while (!content.empty()) {
        const ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return LastError();
        }
        if (written == 0)
            return std::make_error_code(std::errc::io_error);
        content = content.subspan(static_cast<std::size_t>(written));
    }
    return {};
}

void SyncFolder(const std::filesystem::path& folder)
{
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    // The data is already in place; a folder that cannot be synced only weakens durability.
    (void)::fsync(fd);
    ::close(fd);
}

// Opens a fresh temporary file beside target; never reuses or follows an existing name.
int CreateTemp(const std::filesystem::path& target, mode_t mode, std::filesystem::path& name, std::error_code& error)
{
    for (int attempt = 0; attempt < TempAttempts; ++attempt) {
        name = AtomicTempName(target, attempt);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
        if (fd >= 0)
            return fd;
        error = LastError();
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

std::error_code WriteAndClose(int fd, std::span<const std::uint8_t> content, bool durable,
                              const struct stat* old)
{
    std::error_code error;
    if (old && ::fchmod(fd, old->st_mode & 0777) != 0)
        error = LastError();
    if (!error)
        error = WriteAll(fd, content);
    if (!error && durable && ::fsync(fd) != 0)
        error = LastError();
    if (::close(fd) != 0 && !error)
        error = LastError();
    return error;
}

} // namespace

std::filesystem::path AtomicTempName(const std::filesystem::path& target, int attempt)
{
    std::string name = "." + target.filename().string() + ".tmp";
    if (attempt > 0)
        name += "-" + RandomSuffix();
    return target.parent_path() / name;
}

std::error_code WriteFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> content,
                                    AtomicWriteOptions options)
{
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    // A file the user made read-only stays as it is, as an in-place write would have failed on it.
    if (exists && ::access(target.c_str(), W_OK) != 0)
        return LastError();
    const mode_t mode = exists || options.access == FileAccess::OwnerOnly ? 0600 : 0666;

    std::filesystem::path temp;
    std::error_code error;
    const int fd = CreateTemp(target, mode, temp, error);
    if (fd < 0)
        return error;

    error = WriteAndClose(fd, content, options.durable, exists ? &old : nullptr);
    if (!error && ::rename(temp.c_str(), target.c_str()) != 0)
        error = LastError();
    if (error) {
        ::unlink(temp.c_str());
        return error;
    }
    if (options.durable)
        SyncFolder(target.parent_path());
    return {};
}

} // namespace tovi
