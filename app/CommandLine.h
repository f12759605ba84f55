#pragma once

#include <span>

#include <QString>
#include <QStringList>

namespace tovi {

/// What the command line asks of this run.
struct CommandLine {
    bool bShowHelp = false;
    bool bShowVersion = false;
    QString strCamera;        // --camera: open the viewer on this camera
    QString strGroup;         // --group: open the viewer on this group's grid
    bool bFullScreen = false; // --fullscreen
    int nScreen = 0;          // --screen, from 1; 0: not given
    bool bReconnect = false;  // --reconnect: reconnect on for this run
    QString language;         // --lang: "ru" or "en"; empty when not given
    int nTourSeconds = 0;     // --tour: the wall's tour with this dwell; 0: no tour
    QStringList tourGroups;   // with --tour, every --group in order (the first is strGroup)
    QString strLayout;        // --layout: "grid", "1+5" or "1+7"; empty when not given
};

/// One option: its long name, the name of its value (none for a switch) and what it does.
/// The one list that --help, the manual page and the parser all read.
struct CommandLineOption {
    const char* name;
    const char* valueName; // nullptr for a switch
    const char* description;
};
std::span<const CommandLineOption> CommandLineOptions();

/// The usage text --help prints (English, as command lines are).
QString CommandLineHelp(const QString& programName);
/// "tovi <version>", as --version prints it.
QString CommandLineVersion();

/// Reads the arguments after the program's name. False with a message (for standard error, exit
/// status 2) when an option is unknown or its value is missing or wrong.
bool ParseCommandLine(const QStringList& arguments, CommandLine& out, QString& message);

} // namespace tovi
