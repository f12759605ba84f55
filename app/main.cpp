// The program's entry point. It reads no command line: Qt gets the program's name only.
#include <QApplication>

#include "app/CToviApp.h"
#include "platform/system/TempFolder.h"

int main(int argc, char** argv)
{
    static char defaultName[] = "tovi";
    static int qtArgc = 1;
    static char* qtArgv[] = {argc > 0 && argv[0] ? argv[0] : defaultName, nullptr};
    // The tiles' files live in this run's own folder. It is made before the application object
    // so that it goes after it: capture workers still finishing a download are ended when the
    // application goes, and only then is their folder removed.
    const tovi::TempFolder tempFolder;
    QApplication application(qtArgc, qtArgv);
    {
        tovi::CToviApp theApp;
        theApp.InitInstance();
    }
    return 0;
}
