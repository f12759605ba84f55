/*
 * Sets up a throwaway program folder and fills it with the store files for a bench case. The
 * constructor copies the executable and its companions, SetCameras writes the camera table,
 * outline and settings, and the destructor deletes the folder. An empty m_folder marks a failed
 * setup, and the other steps check it first.
 */
#include "bench/support/ToviProgram.h"

#include <filesystem>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "store/CameraTable.h"
#include "store/Outline.h"
#include "store/PlainTree.h"
#include "store/SettingsRecord.h"
#include "store/StoreFiles.h"

namespace tovi::bench {
namespace {

// Widens byte by byte, which is right only for ASCII text.
std::u16string Ascii(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

std::u16string CameraName(std::size_t i)
{
    return u"Камера " + Ascii(std::to_string(i + 1));
}

} // namespace

ToviProgram::ToviProgram(const QString& executable, const QString& parent)
{
    const QString folder = QDir(parent).filePath(QStringLiteral("program/"));
    const QString from = QFileInfo(executable).absolutePath() + u'/';
    // QFile::copy does not overwrite, so an executable already in the folder also leaves the
    // object not ready.
    if (!QDir().mkpath(folder) || !QFile::copy(executable, folder + QStringLiteral("tovi")))
        return;
    for (const QString& name : {QStringLiteral("Help.html"), QStringLiteral("Tovi.PAT")})
        QFile::copy(from + name, folder + name);
    m_folder = folder;
}

ToviProgram::~ToviProgram()
{
    // An empty path would mean the current directory to QDir, and that would be deleted.
    if (!m_folder.isEmpty())
        QDir(m_folder).removeRecursively();
}

bool ToviProgram::SetCameras(const std::vector<std::pair<std::string, std::string>>& cameras) const
{
    if (m_folder.isEmpty())
        return false;
    CameraTable table;
    PlainTree tree;
    const auto group = tree.Insert(u"Bench", 1, 1, 0);
    for (std::size_t i = 0; i < cameras.size(); ++i) {
        table.Append(
            CameraRecord::Camera(CameraName(i), Ascii(cameras[i].first), Ascii(cameras[i].second), u"", u""));
        tree.Insert(CameraName(i), 0, 0, group);
    }
    table.Append(CameraRecord::Group(u"Bench"));
    SettingsRecord settings;
    settings.SetTopLeftCamera(CameraName(0));
    // Missing cameras fall back to the first: with two, the bottom tile shows "Камера 1".
    settings.SetTopRightCamera(CameraName(cameras.size() > 1 ? 1 : 0));
    settings.SetBottomCamera(CameraName(cameras.size() > 2 ? 2 : 0));
    const std::filesystem::path folder(m_folder.toStdString());
    // A settings file of an earlier case (the viewer's saved place) would change the window.
    std::filesystem::remove(folder / "Tovi.ini");
    // Each writer returns a value that is false on success; the first failure skips the remaining
    // files.
    return !WriteCameraFile(folder / CameraFileName, table) && !WriteOutline(folder / OutlineFileName, tree)
        && !WriteSettingsFile(folder / SettingsFileName, settings);
}

} // namespace tovi::bench
