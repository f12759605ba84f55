/*
 * Creates or reuses a per-user folder for temporary files and opens files for writing without
 * following a link in the last path component. Folders and files alike are opened first and then
 * examined through the descriptor, so the checks apply to the very object that was opened.
 */
#include "platform/TempFolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovi {

namespace {

// A folder we may keep pictures in: a real folder (not a link to one), ours, closed to others.
bool IsPrivateFolder(const QByteArray& path)
{
    const int fd = open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    const bool ok = fstat(fd, &info) == 0;
    close(fd);
    if (!ok)
        return false;
    // Any permission for group or others is refused: 0755 & 077 leaves 055, 0700 leaves 0.
    if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid() || (info.st_mode & 077) != 0) {
        errno = EPERM;
        return false;
    }
    return true;
}

} // namespace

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
    // A folder that already exists is no error here; it must pass the same check as a new one.
    if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return std::nullopt;
    if (!IsPrivateFolder(path))
        return std::nullopt;
    return folder + QLatin1Char('/');
}

std::optional<QString> PrivateTempFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.startsWith(QLatin1Char('/'))) {
        if (auto folder = MakePrivateFolder(runtime, QStringLiteral("tovi")))
            return folder;
    }
    // The user id keeps different users' folders apart in a shared temp directory.
    return MakePrivateFolder(QDir::tempPath(), QStringLiteral("tovi-%1").arg(geteuid()));
}

int OpenForWriteNoFollow(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    // Non-blocking so a planted FIFO cannot hang the open; only a plain file is accepted.
    const int fd = open(name.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    // Emptied only now, once it is known to be a plain file. F_SETFL with 0 returns the descriptor
    // to blocking writes.
    if (ftruncate(fd, 0) != 0 || fcntl(fd, F_SETFL, 0) != 0) {
        // Saved because close may overwrite errno.
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

} // namespace tovi
