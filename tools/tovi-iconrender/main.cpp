// tovi-iconrender <theme folder> <side>...: draws icon 128 at each side into
// <theme folder>/<side>x<side>/apps/tovi.png. Exits non-zero when a picture cannot be written.
#include <cstdio>

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>

#include "res/Pictures.h"

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: tovi-iconrender <theme folder> <side>...\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString theme = QString::fromLocal8Bit(argv[1]);
    int failures = 0;
    for (int i = 2; i < argc; ++i) {
        bool ok = false;
        const int side = QString::fromLocal8Bit(argv[i]).toInt(&ok);
        const QPixmap pixmap = ok ? tovi::IconPixmap(tovi::kIconProgram, side) : QPixmap();
        const QString folder = theme + QStringLiteral("/%1x%1/apps").arg(side);
        if (pixmap.isNull() || !QDir().mkpath(folder)
            || !pixmap.save(folder + QStringLiteral("/tovi.png"), "PNG")) {
            std::fprintf(stderr, "tovi-iconrender: cannot write the %s pixel icon\n", argv[i]);
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
