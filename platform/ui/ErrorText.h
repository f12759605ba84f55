#pragma once

#include <system_error>

#include <QString>

namespace tovi {

/// Why a file operation failed, as the user reads it: a Russian text for the failures a user
/// meets and can put right (no space, read-only file system, no permission, a folder in the
/// file's place, quota, file size limit, I/O error); for the rest the C library's Russian message
/// where the system has a Russian locale (strerror_l), else the system's own text.
QString SystemErrorText(std::error_code error);

/// The report of a file that could not be written: "Не удалось записать файл <file>: <reason>".
QString WriteFailedText(const QString& file, std::error_code error);

} // namespace tovi
