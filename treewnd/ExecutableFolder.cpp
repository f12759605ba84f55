/*
 * Decides where the program keeps its data, finds its shared files and first reads its store and
 * settings. The executable's own folder serves for all of these if it is writable and has no
 * installed share folder beside it. Otherwise a per-user folder is created, and files lying next
 * to the executable can still be chosen as sources. Folders are passed on with a closing slash
 * because file names are appended to them directly.
 */
#include "treewnd/ExecutableFolder.h"

#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>

#include "store/StoreFiles.h"

namespace tovi {

namespace {

QString WithSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

/// The installed share folder beside a bin/ folder, or empty when the program is not installed.
QString InstalledShareFolder(const QString& executableFolder)
{
    const QDir bin(executableFolder);
    if (bin.dirName() != QLatin1StringView("bin"))
        return {};
    // Relies on the closing slash of the argument: /usr/bin/ becomes /usr/share/tovi.
    const QString share = QDir::cleanPath(executableFolder + QStringLiteral("../share/tovi"));
    const QFileInfo templates(share + QStringLiteral("/Tovi.PAT"));
    return templates.isFile() ? WithSlash(share) : QString();
}

bool IsWritableFolder(const QString& folder)
{
    // Creating a file in a folder takes search permission as well as write permission.
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

QString UserDataFolder(const FolderInputs& inputs)
{
    // Relative values are to be ignored, as the base directory rules say.
    QString base = inputs.xdgDataHome;
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = inputs.home.isEmpty() ? QString() : inputs.home + QStringLiteral("/.local/share");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    const QString folder = QDir::cleanPath(base + QStringLiteral("/tovi"));
    // The files hold passwords: the folder, and any base folder made on the way, is the user's alone.
    std::filesystem::path path;
    // mkdir makes one level at a time, so the path grows part by part from the root; failures are
    // not reported here.
    for (const auto& part : std::filesystem::path(folder.toStdString())) {
        path /= part;
        ::mkdir(path.c_str(), 0700); // an existing folder keeps its mode
    }
    return WithSlash(folder);
}

} // namespace

QString ExecutableFolder()
{
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return QStringLiteral("./");
    return WithSlash(QString::fromStdString(exe.parent_path().string()));
}

FolderInputs EnvironmentFolderInputs()
{
    return {qEnvironmentVariable("XDG_DATA_HOME"), qEnvironmentVariable("HOME"), {}};
}

ProgramFolders ChooseProgramFolders(const QString& executableFolder, const FolderInputs& inputs)
{
    const QString exe = WithSlash(executableFolder);
    const QString share = InstalledShareFolder(exe);
    const bool writable = inputs.writable ? inputs.writable(exe) : IsWritableFolder(exe);
    // A writable folder alone is not enough: an installed program uses the per-user folder even
    // when its bin folder can be written.
    if (share.isEmpty() && writable)
        return {exe, exe, false, exe, exe};
    ProgramFolders folders{UserDataFolder(inputs), share.isEmpty() ? exe : share, true, {}, {}};
    const auto holds = [](const QString& folder, const char* name) {
        return QFileInfo(folder + QLatin1String(name)).isFile();
    };
    const bool dataHasStore = holds(folders.data, CameraFileName) || holds(folders.data, OutlineFileName);
    const bool exeHasStore = holds(exe, CameraFileName) || holds(exe, OutlineFileName);
    // Camera file and outline are chosen as a pair: either one in the data folder keeps both reads
    // there, so the two never come from different folders.
    folders.storeSource = !dataHasStore && exeHasStore ? exe : folders.data;
    // The settings file is judged on its own and may come from the other folder than the store.
    folders.settingsSource
        = !holds(folders.data, SettingsFileName) && holds(exe, SettingsFileName) ? exe : folders.data;
    return folders;
}

} // namespace tovi
