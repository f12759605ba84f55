#include "store/AtomicFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tovi {

namespace {

constexpr int TempAttempts = 8;
constexpr std::size_t SuffixDigits = 8;

std::error_code LastError()
{
    return {errno, std::generic_category()};
}

std::string TempPrefix(const std::filesystem::path& target)
{
    return "." + target.filename().string() + ".tmp";
}

std::string RandomSuffix()
{
    std::random_device device;
    std::array<char, SuffixDigits + 1> text{};
    std::snprintf(text.data(), text.size(), "%08x", static_cast<unsigned>(device()));
    return text.data();
}

// Exactly the names AtomicTempName gives: the prefix alone, or "-" and eight lower-case hex digits.
bool IsTempName(std::string_view name, std::string_view prefix)
{
    if (!name.starts_with(prefix))
        return false;
    name.remove_prefix(prefix.size());
    if (name.empty())
        return true;
    return name.size() == 1 + SuffixDigits && name.front() == '-'
        && std::all_of(name.begin() + 1, name.end(),
            [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// umask() can only be read by setting it, which would race with files other threads create.
mode_t CurrentUmask()
{
    unsigned mask = 022;
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        std::array<char, 256> line{};
        while (std::fgets(line.data(), static_cast<int>(line.size()), status)) {
            if (std::sscanf(line.data(), "Umask: %o", &mask) == 1)
                break;
        }
        std::fclose(status);
    }
    return static_cast<mode_t>(mask & 0777);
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

// Opens a fresh temporary file beside target, 0600 and locked; never reuses or follows an
// existing name. The lock tells RemoveAtomicLeftovers that the file is being written.
int CreateTemp(const std::filesystem::path& target, std::filesystem::path& name, std::error_code& error)
{
    for (int attempt = 0; attempt < TempAttempts; ++attempt) {
        name = AtomicTempName(target, attempt);
        const int fd
            = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
        if (fd < 0) {
            error = LastError();
            if (errno != EEXIST)
                return -1;
            continue;
        }
        // A cleaner that came between the creation and the lock has removed the file: take
        // another name. Without locks (some network folders) the write goes on unguarded.
        struct stat info { };
        if (::flock(fd, LOCK_EX) != 0 || (::fstat(fd, &info) == 0 && info.st_nlink > 0))
            return fd;
        ::close(fd);
        error = std::make_error_code(std::errc::file_exists);
    }
    return -1;
}

// Writes and closes the temporary file, then renames it over target while it is still locked.
std::error_code WriteAndRename(int fd, const std::filesystem::path& temp, const std::filesystem::path& target,
    std::span<const std::uint8_t> content, bool durable, mode_t mode)
{
    std::error_code error;
    if (mode != 0600 && ::fchmod(fd, mode) != 0)
        error = LastError();
    if (!error)
        error = WriteAll(fd, content);
    if (!error && durable && ::fsync(fd) != 0)
        error = LastError();
    // The duplicate keeps the lock after the writing descriptor is closed and its error seen.
    const int lock = ::dup(fd);
    if (::close(fd) != 0 && !error)
        error = LastError();
    if (!error && ::rename(temp.c_str(), target.c_str()) != 0)
        error = LastError();
    if (error)
        ::unlink(temp.c_str());
    if (lock >= 0)
        ::close(lock);
    return error;
}

// Removed only when no write holds the file's lock and the name still is that file.
void RemoveIfLeftover(int folder, const char* name)
{
    const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return;
    struct stat opened { };
    struct stat named { };
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid()
        && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0
        && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
        ::unlinkat(folder, name, 0);
    ::close(fd);
}

} // namespace

std::filesystem::path AtomicTempName(const std::filesystem::path& target, int attempt)
{
    std::string name = TempPrefix(target);
    if (attempt > 0)
        name += "-" + RandomSuffix();
    return target.parent_path() / name;
}

void RemoveAtomicLeftovers(const std::filesystem::path& target)
{
    const std::filesystem::path parent = target.parent_path();
    DIR* dir = ::opendir(parent.empty() ? "." : parent.c_str());
    if (!dir)
        return;
    const std::string prefix = TempPrefix(target);
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        if (IsTempName(entry->d_name, prefix))
            names.emplace_back(entry->d_name);
    }
    for (const std::string& name : names)
        RemoveIfLeftover(::dirfd(dir), name.c_str());
    ::closedir(dir);
}

std::error_code WriteFileAtomically(
    const std::filesystem::path& target, std::span<const std::uint8_t> content, AtomicWriteOptions options)
{
    struct stat old { };
    const bool exists = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    // A file the user made read-only stays as it is, as an in-place write would have failed on it.
    if (exists && ::access(target.c_str(), W_OK) != 0)
        return LastError();
    mode_t mode = 0600;
    if (exists)
        mode = old.st_mode & 0777;
    else if (options.access == FileAccess::Default)
        mode = 0666 & ~CurrentUmask();

    RemoveAtomicLeftovers(target);
    std::filesystem::path temp;
    std::error_code error;
    const int fd = CreateTemp(target, temp, error);
    if (fd < 0)
        return error;
    if (options.created)
        options.created(temp);
    error = WriteAndRename(fd, temp, target, content, options.durable, mode);
    if (!error && options.durable)
        SyncFolder(target.parent_path());
    return error;
}

} // namespace tovi
