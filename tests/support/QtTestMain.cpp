// GoogleTest main for tests of the Qt parts: one QApplication for the whole run, offscreen
// unless the environment says otherwise.
#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // End the way an application ends: quitting the event loop sends aboutToQuit, on which the
    // capture workers' owner aborts and joins every capture worker still running. Without it a
    // worker may still be in a download or drawing text while the process exits.
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    app.exec();
    return result;
}
