#include "platform/ui/ErrorText.h"

#include <cerrno>

#include "platform/ui/StringTable.h"
#include "res/StringTable.h"

namespace tovi {

namespace {

// The string number of the Russian reason; 0 where the system's text is shown.
int ReasonId(int error)
{
    switch (error) {
    case ENOSPC:
        return str::NoSpace;
    case EROFS:
        return str::ReadOnlyFileSystem;
    case EACCES:
    case EPERM:
        return str::NoPermission;
    case EISDIR:
        return str::FolderInPlace;
    case EDQUOT:
        return str::QuotaExceeded;
    case EFBIG:
        return str::FileTooLarge;
    case EIO:
        return str::InputOutputError;
    default:
        return 0;
    }
}

} // namespace

QString SystemErrorText(std::error_code error)
{
    const bool posix
        = error.category() == std::generic_category() || error.category() == std::system_category();
    if (const int id = posix ? ReasonId(error.value()) : 0)
        return LoadString(id);
    return QString::fromStdString(error.message());
}

QString WriteFailedText(const QString& file, std::error_code error)
{
    return FormatString(str::WriteFailed, {file, SystemErrorText(error)});
}

} // namespace tovi
