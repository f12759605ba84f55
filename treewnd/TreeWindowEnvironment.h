#pragma once

#include <functional>

#include <QRect>
#include <QString>
#include <QStringList>

#include "viewer/ViewerEnvironment.h"

class QWidget;

namespace tovi {

/// What the command line asks the tree window to open once it runs, and how viewers open.
struct StartView {
    QString camera;          // open the viewer on this camera (exact name)
    QString group;           // or on this group's grid (exact name)
    bool fullScreen = false; // viewers open full screen
    int screen = -1;         // viewers open on this screen (index into the screens), -1: as usual
    int tourSeconds = 0;     // the group's wall tours with this dwell; 0: no tour
    QStringList tourGroups;  // the tour's groups in order, the first being group (none: group alone)
    QString layout;          // "grid", "1+5" or "1+7" for the group's wall; empty: as remembered
};

/// What the tree window takes from the world. The application fills the hooks with the splash,
/// help and about windows (they live above the tree window); tests hand in a temporary folder.
struct TreeWindowEnvironment {
    /// Program folder with a trailing "/" for the data files and saved frames; empty: chosen at
    /// start-up from the executable's folder (ChooseProgramFolders).
    QString folder;
    /// Where Help.html and Tovi.PAT are read when folder is given; empty: folder.
    QString shareFolder;
    /// The executable's folder the choice starts from; empty: the directory of /proc/self/exe.
    QString executableFolder;
    /// Whether the executable's folder can be written; empty: access(2).
    std::function<bool(const QString& folder)> folderWritable;
    /// Start-up's splash, owned by the tree window; empty: no splash.
    std::function<void(QWidget* owner)> showSplash;
    /// Commands kCmdHelp (help, with the folder of Help.html) and kCmdAbout (about, with the data
    /// folder): run modally.
    std::function<void(QWidget* owner, const QString& folder)> openHelp;
    std::function<void(QWidget* owner, const QString& folder)> openAbout;
    /// The screen's available area the window is fitted into; empty: the primary screen's.
    std::function<QRect()> availableArea;
    /// The interface language the command line asked for ("ru", "en"); empty: the setting
    /// Interface/Language of Tovi.ini (LanguageSetting), and Russian without one.
    QString language;
    /// SIGTERM and SIGINT end the run like "Выход" (off for tests that raise no signals).
    bool handleSignals = true;
    /// A second signal while the first one's end still waits; empty: SignalPipe::EndProcess.
    std::function<void(int signalNumber)> endAtOnce;
    ViewerEnvironment viewer{};
    StartView startView{};
};

} // namespace tovi
