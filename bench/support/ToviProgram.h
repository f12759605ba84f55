#pragma once

#include <string>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

namespace tovi::bench {

/// The program as a user runs it: a copy of the built (and installed) executable in a program
/// folder of its own with its help and templates, and the camera file, outline and settings a
/// user would have made: the cameras "Камера 1".. in a group "Bench", the first three as the
/// 2+1 layout. The folder goes with the object.
class ToviProgram final {
public:
    /// executable: build/bin/tovi; its Help.html and Tovi.PAT are taken from beside it.
    ToviProgram(const QString& executable, const QString& parent);
    ~ToviProgram();
    ToviProgram(const ToviProgram&) = delete;
    ToviProgram& operator=(const ToviProgram&) = delete;

    bool Ready() const { return !m_folder.isEmpty(); }
    QString Executable() const { return m_folder + QStringLiteral("tovi"); }
    /// Writes the store for cameras of (address, picture path); false when it cannot.
    bool SetCameras(const std::vector<std::pair<std::string, std::string>>& cameras) const;
    /// The command line that opens the viewer on the first camera, or on the group's grid.
    static QStringList SingleArgs() { return {QStringLiteral("--camera"), QStringLiteral("Камера 1")}; }
    static QStringList GroupArgs() { return {QStringLiteral("--group"), QStringLiteral("Bench")}; }

private:
    QString m_folder;
};

} // namespace tovi::bench
