/*
 * Gives the running program one folder for its temporary files, deletes it at the end, and clears
 * folders left by programs that have gone. The first Get of the shared RunFolder picks a base,
 * sweeps it, then has MakeRunFolder create and lock a new folder there; later calls return the
 * stored path. The name carries the process id and the held flock marks the folder as live, which
 * is what another process's sweep tests. Separate helpers open or empty plain files without
 * following a link.
 */
#include "platform/system/TempFolder.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <signal.h>
#include <stdio.h>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <QDir>
#include <QFile>

namespace tovi {

namespace {

constexpr char kLockName[] = ".lock";
constexpr std::string_view kMakingSuffix = ".new";
constexpr std::size_t kRandomDigits = 8;

// A folder we may keep pictures in: a real folder (not a link to one), ours, closed to others.
bool IsPrivateFolder(const QByteArray& path)
{
    // The later checks use this descriptor, not the path, so they judge the very object that was
    // opened.
    const int fd = open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info { };
    const bool ok = fstat(fd, &info) == 0;
    close(fd);
    if (!ok)
        return false;
    if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid() || (info.st_mode & 077) != 0) {
        errno = EPERM;
        return false;
    }
    return true;
}

std::string RandomDigits()
{
    std::random_device device;
    char text[kRandomDigits + 1] = {};
    // Padding keeps the length at kRandomDigits, which ParseRunFolderName insists on: 0x1a2b
    // becomes "00001a2b".
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(device()));
    return text;
}

bool IsDigits(std::string_view text, bool hex)
{
    if (text.empty())
        return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (hex && c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// "<pid>-<8 hex digits>", and with ".new" while its program is still making it.
struct RunFolderName {
    pid_t pid = 0;
    bool making = false;
};

std::optional<RunFolderName> ParseRunFolderName(std::string_view name)
{
    RunFolderName parsed;
    if (name.ends_with(kMakingSuffix)) {
        parsed.making = true;
        name.remove_suffix(kMakingSuffix.size());
    }
    const std::size_t dash = name.find('-');
    // At most nine digits keep the number below 1000000000, which fits a 32-bit pid_t, so stol
    // cannot overflow. "4321-0012abcd.new" gives pid 4321 with making set; a name without its
    // eight hex digits is passed over.
    if (dash == std::string_view::npos || dash > 9 || !IsDigits(name.substr(0, dash), false)
        || name.size() - dash - 1 != kRandomDigits || !IsDigits(name.substr(dash + 1), true))
        return std::nullopt;
    parsed.pid = static_cast<pid_t>(std::stol(std::string(name.substr(0, dash))));
    return parsed;
}

bool ProcessGone(pid_t pid)
{
    // Signal 0 delivers nothing and just tests for the process. EPERM means that it exists under
    // another user, so ESRCH alone counts as gone.
    return kill(pid, 0) != 0 && errno == ESRCH;
}

// The folder and the plain files in it (the program makes no folders inside its own).
void RemoveFolder(int base, const char* name)
{
    const int fd = openat(base, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return;
    }
    // Names are gathered first so that the folder does not change while readdir walks it.
    std::vector<std::string> entries;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view entryName = entry->d_name;
        if (entryName != "." && entryName != "..")
            entries.emplace_back(entryName);
    }
    for (const std::string& entry : entries)
        unlinkat(dirfd(dir), entry.c_str(), 0);
    closedir(dir);
    unlinkat(base, name, AT_REMOVEDIR);
}

// Removes the folder if its program no longer runs. Its lock stays taken while it goes, so no
// other copy clearing the same folder at the same time can get in the way.
void RemoveIfStale(int base, const char* name, const RunFolderName& parsed)
{
    const int folder = openat(base, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return;
    struct stat info { };
    bool stale = false;
    int lock = -1;
    if (fstat(folder, &info) == 0 && info.st_uid == geteuid() && parsed.pid != getpid()) {
        // A ".new" folder may not have its lock file yet, so there the process id decides. It also
        // decides when a finished folder has no lock file; any other error in opening the lock
        // leaves the folder alone.
        lock = parsed.making ? -1 : openat(folder, kLockName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (lock >= 0)
            stale = flock(lock, LOCK_EX | LOCK_NB) == 0;
        else
            stale = (parsed.making || errno == ENOENT) && ProcessGone(parsed.pid);
    }
    close(folder);
    if (stale)
        RemoveFolder(base, name);
    if (lock >= 0)
        close(lock);
}

// Made under a ".new" name, locked, then renamed: a folder under its final name always has its
// lock taken while its program runs.
std::optional<QString> MakeRunFolder(const QString& base, int& lock)
{
    const QByteArray basePath = QFile::encodeName(base);
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QByteArray name
            = QByteArray::number(getpid()) + '-' + QByteArray::fromStdString(RandomDigits());
        const QByteArray final = basePath + name;
        const QByteArray making = final + QByteArray(kMakingSuffix.data(), kMakingSuffix.size());
        if (mkdir(making.constData(), 0700) != 0) {
            // The random part is already in use under this process id: try another one, up to
            // eight attempts.
            if (errno == EEXIST)
                continue;
            return std::nullopt;
        }
        const QByteArray lockPath = making + '/' + kLockName;
        lock = open(lockPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        // flock belongs to the open file, not to its path, so the lock survives the rename. Taking
        // it first means a sweep cannot find the final name with a lock not yet taken.
        const bool made = lock >= 0 && flock(lock, LOCK_EX) == 0
            && renameat2(AT_FDCWD, making.constData(), AT_FDCWD, final.constData(), RENAME_NOREPLACE) == 0
            && IsPrivateFolder(final);
        if (made)
            return QFile::decodeName(final) + QLatin1Char('/');
        // The cleanup calls may overwrite errno, which tells the caller why the folder could not
        // be made.
        const int error = errno;
        if (lock >= 0)
            close(lock);
        lock = -1;
        unlink(lockPath.constData());
        rmdir(making.constData());
        errno = error;
        return std::nullopt;
    }
    errno = EEXIST;
    return std::nullopt;
}

// The running program's folder: made once, removed once.
class RunFolder final {
public:
    ~RunFolder() { Remove(); }

    std::optional<QString> Get()
    {
        std::lock_guard guard(m_mutex);
        // A late caller must not make a new folder that nothing would remove any more.
        if (m_bRemoved) {
            errno = ENOENT;
            return std::nullopt;
        }
        // An empty path means not made yet; a failed attempt leaves it empty, so the next call
        // tries again.
        if (m_strPath.isEmpty()) {
            std::optional<QString> base = PrivateTempBase();
            bool ownBase = false;
            if (base) {
                RemoveStaleTempFolders(*base);
            } else {
                // Someone else's link, folder or file holds the shared name: a fresh folder of
                // our own instead, gone with the run.
                base = MakeFreshPrivateFolder(QDir::tempPath());
                ownBase = base.has_value();
            }
            if (!base)
                return std::nullopt;
            const std::optional<QString> made = MakeRunFolder(*base, m_nLock);
            if (!made) {
                const int error = errno;
                if (ownBase)
                    rmdir(QFile::encodeName(*base).constData());
                errno = error;
                return std::nullopt;
            }
            m_strBase = *base;
            m_strPath = *made;
            m_bOwnsBase = ownBase;
        }
        return m_strPath;
    }

    void Remove()
    {
        std::lock_guard guard(m_mutex);
        m_bRemoved = true;
        if (m_strPath.isEmpty())
            return;
        const int base = open(QFile::encodeName(m_strBase).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (base >= 0) {
            // Both paths end in "/": base "/tmp/tovi-1000/" and path
            // "/tmp/tovi-1000/4321-0012abcd/" leave "4321-0012abcd".
            const QString name = m_strPath.mid(m_strBase.size()).chopped(1);
            RemoveFolder(base, QFile::encodeName(name).constData());
            close(base);
        }
        if (m_bOwnsBase)
            rmdir(QFile::encodeName(m_strBase).constData());
        // Closed after the removal, so that no sweep can take the lock while the files are going.
        close(m_nLock);
        m_nLock = -1;
        m_strPath.clear();
    }

private:
    std::mutex m_mutex;
    QString m_strBase;
    QString m_strPath;
    int m_nLock = -1;
    bool m_bRemoved = false;
    bool m_bOwnsBase = false; // a fresh base made because the shared one was refused
};

RunFolder& TheRunFolder()
{
    static RunFolder folder;
    return folder;
}

// Opens an existing or new plain file for writing, never through a link and never blocking on a
// planted FIFO.
int OpenPlainForWrite(const QString& path, int flags, bool empty = true)
{
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK makes opening a FIFO without a reader fail instead of wait; one with a reader is
    // turned down by the S_ISREG test.
    const int fd = open(name.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | flags, 0600);
    if (fd < 0)
        return -1;
    struct stat info { };
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    // Emptied here and not with O_TRUNC, so nothing is cut before the file is known to be plain.
    // F_SETFL with 0 then clears O_NONBLOCK for the writer.
    if ((empty && ftruncate(fd, 0) != 0) || fcntl(fd, F_SETFL, 0) != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

} // namespace

TempFolder::TempFolder()
{
    // A failure here is not final: PrivateTempFolder tries again when it is called.
    TheRunFolder().Get();
}

TempFolder::~TempFolder()
{
    TheRunFolder().Remove();
}

std::optional<QString> PrivateTempFolder()
{
    return TheRunFolder().Get();
}

void RemoveStaleTempFolders(const QString& base)
{
    DIR* dir = opendir(QFile::encodeName(base).constData());
    if (!dir)
        return;
    // Collected before the first removal, since RemoveIfStale deletes entries of the folder being
    // read. Names that do not parse are skipped.
    std::vector<std::pair<std::string, RunFolderName>> candidates;
    while (const dirent* entry = readdir(dir)) {
        if (const std::optional<RunFolderName> parsed = ParseRunFolderName(entry->d_name))
            candidates.emplace_back(entry->d_name, *parsed);
    }
    for (const auto& [name, parsed] : candidates)
        RemoveIfStale(dirfd(dir), name.c_str(), parsed);
    closedir(dir);
}

std::optional<QString> MakePrivateFolder(const QString& parent, const QString& name)
{
    if (parent.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('/'))) {
        errno = EINVAL;
        return std::nullopt;
    }
    QString folder = parent;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    folder += name;
    const QByteArray path = QFile::encodeName(folder);
    // An existing folder is accepted here, but it has to pass the same check as a new one.
    if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return std::nullopt;
    if (!IsPrivateFolder(path))
        return std::nullopt;
    return folder + QLatin1Char('/');
}

std::optional<QString> MakeFreshPrivateFolder(const QString& parent)
{
    QByteArray pattern = QFile::encodeName(parent);
    if (!pattern.endsWith('/'))
        pattern += '/';
    // mkdtemp replaces the six X in this buffer, so afterwards pattern holds the real path.
    pattern += "tovi-" + QByteArray::number(geteuid()) + "-XXXXXX";
    if (!mkdtemp(pattern.data()))
        return std::nullopt;
    if (!IsPrivateFolder(pattern)) {
        const int error = errno;
        rmdir(pattern.constData());
        errno = error;
        return std::nullopt;
    }
    return QFile::decodeName(pattern) + QLatin1Char('/');
}

std::optional<QString> PrivateTempBase()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // An unset or relative value is skipped, and a runtime folder that is refused also falls
    // through to the temp directory.
    if (runtime.startsWith(QLatin1Char('/'))) {
        if (auto folder = MakePrivateFolder(runtime, QStringLiteral("tovi")))
            return folder;
    }
    return MakePrivateFolder(QDir::tempPath(), QStringLiteral("tovi-%1").arg(geteuid()));
}

int OpenForWriteNoFollow(const QString& path, ExistingBytes existing)
{
    return OpenPlainForWrite(path, O_CREAT, existing == ExistingBytes::Empty);
}

bool EmptyFileNoFollow(const QString& path)
{
    // Without O_CREAT the open fails for a missing file; the default empty argument does the
    // cutting.
    const int fd = OpenPlainForWrite(path, 0);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

} // namespace tovi
