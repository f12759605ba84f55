// The program's entry point. Its own options are read here; Qt gets the program's name only.
#include <cstdio>
#include <utility>

#include <QApplication>
#include <QGuiApplication>

#include "app/CToviApp.h"
#include "app/CommandLine.h"
#include "platform/system/TempFolder.h"
#include "platform/system/ViewSettings.h"

int main(int argc, char** argv)
{
    static char defaultName[] = "tovi";
    static int qtArgc = 1;
    static char* qtArgv[] = {argc > 0 && argv[0] ? argv[0] : defaultName, nullptr};

    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    tovi::CommandLine commandLine;
    QString message;
    if (!tovi::ParseCommandLine(arguments, commandLine, message)) {
        std::fprintf(stderr, "tovi: %s\nTry 'tovi --help'.\n", message.toLocal8Bit().constData());
        return 2;
    }
    if (commandLine.bShowHelp || commandLine.bShowVersion) {
        const QString text = commandLine.bShowHelp ? tovi::CommandLineHelp(QStringLiteral("tovi"))
                                                   : tovi::CommandLineVersion() + QLatin1Char('\n');
        std::fputs(text.toLocal8Bit().constData(), stdout);
        return 0;
    }

    // The tiles' files live in this run's own folder. It is made before the application object
    // so that it goes after it: capture workers still finishing a download are ended when the
    // application goes, and only then is their folder removed.
    if (commandLine.bReconnect)
        tovi::ViewSettings::SetReconnectForRun(true);
    const tovi::TempFolder tempFolder;
    QApplication application(qtArgc, qtArgv);
    tovi::TreeWindowEnvironment env;
    env.language = commandLine.language;
    env.startView.camera = commandLine.strCamera;
    env.startView.group = commandLine.strGroup;
    env.startView.fullScreen = commandLine.bFullScreen;
    env.startView.tourSeconds = commandLine.nTourSeconds;
    env.startView.tourGroups = commandLine.tourGroups;
    env.startView.layout = commandLine.strLayout;
    if (commandLine.nScreen > 0) {
        const auto screens = QGuiApplication::screens().size();
        if (commandLine.nScreen > screens) {
            std::fprintf(stderr, "tovi: there is no screen %d (screens: %lld)\n", commandLine.nScreen,
                static_cast<long long>(screens));
            return 2;
        }
        env.startView.screen = commandLine.nScreen - 1;
    }
    tovi::CToviApp theApp(std::move(env));
    theApp.InitInstance();
    return theApp.ExitStatus();
}
