#include "treewnd/ExecutableFolder.h"

#include <filesystem>
#include <system_error>

namespace tovi {

QString ExecutableFolder()
{
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return QStringLiteral("./");
    QString folder = QString::fromStdString(exe.parent_path().string());
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace tovi
