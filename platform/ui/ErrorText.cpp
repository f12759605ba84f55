#include "platform/ui/ErrorText.h"

#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <locale.h>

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

// The C library's Russian messages, in UTF-8; null where the system has no Russian locale.
// Looked for again after a miss (a failure is rare, and the locale may be installed meanwhile);
// once found it is kept for the run.
locale_t RussianMessages()
{
    static std::atomic<locale_t> found{locale_t(nullptr)};
    if (const locale_t known = found.load())
        return known;
    for (const char* name : {"ru_RU.UTF-8", "ru_RU.utf8", "ru_UA.UTF-8", "ru_BY.UTF-8", "ru_KZ.UTF-8"}) {
        // The character type too: with the C one the messages come transliterated into ASCII.
        if (const locale_t made = newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, name, locale_t(nullptr))) {
            locale_t expected = nullptr;
            if (found.compare_exchange_strong(expected, made))
                return made;
            freelocale(made);
            return expected;
        }
    }
    return nullptr;
}

} // namespace

QString SystemErrorText(std::error_code error)
{
    const bool posix
        = error.category() == std::generic_category() || error.category() == std::system_category();
    if (const int id = posix ? ReasonId(error.value()) : 0)
        return LoadString(id);
    if (posix) {
        if (const locale_t russian = RussianMessages())
            return QString::fromUtf8(strerror_l(error.value(), russian));
    }
    return QString::fromStdString(error.message());
}

QString WriteFailedText(const QString& file, std::error_code error)
{
    return FormatString(str::WriteFailed, {file, SystemErrorText(error)});
}

} // namespace tovi
