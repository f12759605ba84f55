// The program's entry point. It reads no command line: Qt gets the program's name only.
#include <QApplication>

#include "app/CToviApp.h"
#include "capture/CToviThread.h"
#include "platform/TempFolder.h"

int main(int argc, char** argv)
{
    static char defaultName[] = "tovi";
    static int qtArgc = 1;
    static char* qtArgv[] = {argc > 0 && argv[0] ? argv[0] : defaultName, nullptr};
    QApplication application(qtArgc, qtArgv);
    // The tiles' files live in this run's own folder, which goes when main returns.
    const tovi::TempFolder tempFolder;
    {
        tovi::CToviApp theApp;
        theApp.InitInstance();
    }
    // Every capture worker still finishing a download is aborted and joined before the end.
    tovi::CToviThread::EndAll();
    return 0;
}
