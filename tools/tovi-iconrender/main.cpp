// tovi-iconrender <theme folder> <side>...: draws icon 128 at each side into
// <theme folder>/<side>x<side>/apps/tovi.png, and by the same drawing code the scalable
// <theme folder>/scalable/apps/tovi.svg. Exits non-zero when a picture cannot be written.
#include <cstdio>

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QSvgGenerator>

#include "res/Pictures.h"

namespace {

bool WriteScalable(const QString& theme)
{
    // Drawn at 128 units so that line widths round as in the larger pixel icons.
    constexpr int kSide = 128;
    const QString folder = theme + QStringLiteral("/scalable/apps");
    if (!QDir().mkpath(folder))
        return false;
    QSvgGenerator svg;
    svg.setFileName(folder + QStringLiteral("/tovi.svg"));
    svg.setSize(QSize(kSide, kSide));
    svg.setViewBox(QRect(0, 0, kSide, kSide));
    svg.setTitle(QStringLiteral("Tovi+"));
    QPainter painter;
    if (!painter.begin(&svg))
        return false;
    const bool drawn = tovi::PaintIcon(tovi::kIconProgram, painter, kSide);
    return painter.end() && drawn;
}

} // namespace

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
    if (!WriteScalable(theme)) {
        std::fprintf(stderr, "tovi-iconrender: cannot write the scalable icon\n");
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}
