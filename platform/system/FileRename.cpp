#include "platform/system/FileRename.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

namespace tovi {

namespace {

// Puts `from` at `to` unless `to` exists. Falls back to link + unlink where the file system
// has no no-replace rename. errno is kept on failure.
bool MoveSameVolume(const char* from, const char* to)
{
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
    if (link(from, to) != 0)
        return false;
    unlink(from);
    return true;
}

bool CopyAll(int in, int out)
{
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = read(in, buffer, sizeof buffer);
        if (got == 0)
            return true;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = write(out, buffer + done, static_cast<size_t>(got - done));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            done += put;
        }
    }
}

QByteArray FolderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray("./") : path.left(slash + 1);
}

// Another file system: a hidden copy beside the target, the same no-replace step, then the
// source goes. A failure at any point leaves the source and no partial target.
bool MoveAcross(const QByteArray& from, const QByteArray& to)
{
    const int in = open(from.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return false;
    QByteArray temp = FolderOf(to) + ".tovi-move-XXXXXX";
    const int out = mkostemp(temp.data(), O_CLOEXEC);
    if (out < 0) {
        const int error = errno;
        close(in);
        errno = error;
        return false;
    }
    bool ok = CopyAll(in, out);
    int error = errno;
    close(in);
    if (close(out) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && MoveSameVolume(temp.constData(), to.constData())) {
        unlink(from.constData());
        return true;
    }
    if (ok)
        error = errno;
    unlink(temp.constData());
    errno = error;
    return false;
}

} // namespace

bool RenameNoReplace(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // Only a plain file is moved: a folder or a link in its place is never put at the target.
    struct stat info { };
    if (lstat(source.constData(), &info) != 0)
        return false;
    if (!S_ISREG(info.st_mode)) {
        errno = EINVAL;
        return false;
    }
    if (MoveSameVolume(source.constData(), target.constData()))
        return true;
    if (errno != EXDEV)
        return false;
    return MoveAcross(source, target);
}

} // namespace tovi
