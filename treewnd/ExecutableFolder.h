#pragma once

#include <functional>

#include <QString>

namespace tovi {

/// The folder of the running executable with a trailing "/".
QString ExecutableFolder();

/// Where one run keeps and finds its files; every folder ends with "/".
struct ProgramFolders {
    QString data;            // Tovi.cdb, Tovi.tdb, Tovi.pdb and saved frames
    QString resources;       // Help.html and Tovi.PAT, only read
    bool bInstalled = false; // data lives in the user's data folder, not beside the executable
    // Where start-up reads the files; the writes always go to data. An installed copy reads
    // the executable's folder while the data folder does not yet hold the files, so camera
    // files beside it are shown (and copied to data by the first write), never hidden.
    QString storeSource;    // Tovi.cdb and Tovi.tdb, which belong together
    QString settingsSource; // Tovi.pdb
};

/// What the choice looks at besides the executable's folder (the process environment by default).
struct FolderInputs {
    QString xdgDataHome; // $XDG_DATA_HOME
    QString home;        // $HOME
    /// Whether a folder can be written; empty: access(2). Root writes nearly anywhere, so
    /// tests hand in their own.
    std::function<bool(const QString& folder)> writable = nullptr;
};
FolderInputs EnvironmentFolderInputs();

/// Chooses the folders for an executable in executableFolder (trailing "/"). The executable's
/// folder holds everything unless the program is installed: it sits in a "bin" folder with
/// ../share/tovi/Tovi.PAT beside it, or its folder cannot be written. Then the data go to
/// $XDG_DATA_HOME/tovi/ (default ~/.local/share/tovi/, created 0700) and the installed share
/// folder, when there is one, gives Help.html and Tovi.PAT. Nothing is ever written into an
/// installation: a data folder that cannot be made is still named, and its files are skipped.
ProgramFolders ChooseProgramFolders(const QString& executableFolder, const FolderInputs& inputs);

} // namespace tovi
