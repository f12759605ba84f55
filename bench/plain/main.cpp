// The plain Qt viewer as a child of bench_viewer: started like the program (normal priority),
// its window at the given size, its tiles and cameras as given, measured by ChildMeter.

#include <cstdio>

#include <QApplication>
#include <QCommandLineParser>
#include <QUrl>

#include "bench/meter/ChildMeter.h"
#include "bench/meter/Sharpness.h"
#include "bench/plain/PlainViewer.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    tovi::bench::ChildMeter::AddOptions(parser);
    parser.addOption(
        {QStringLiteral("tile"), QStringLiteral("a tile and its camera"), QStringLiteral("x,y,w,h,url")});
    parser.process(app);

    std::vector<tovi::bench::PlainViewer::Tile> tiles;
    std::vector<QRect> rects;
    for (const QString& value : parser.values(QStringLiteral("tile"))) {
        const QStringList parts = value.split(u',');
        // A tile needs exactly five fields, so a URL with a comma in it is refused too, with exit
        // code 2.
        if (parts.size() != 5)
            return 2;
        const QRect rect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
        tiles.push_back({rect, QUrl(parts[4])});
        rects.push_back(rect);
    }
    // Declared before the meter, whose callbacks hold a reference to it.
    tovi::bench::PlainViewer viewer(std::move(tiles));
    tovi::bench::ChildMeter meter(parser, [&viewer] { return viewer.Counts(); });
    viewer.setGeometry(QRect(QPoint(0, 0), meter.Window()));
    viewer.show();
    // Comes after setGeometry, because the frame takes the widget's size at this moment. The
    // downloads start with the event loop and run through the warm-up.
    viewer.Run();
    // Runs after the end line has been reported, so the cost of grabbing the window stays out of
    // the measured figures. Expects at least one tile, as the first one's centre is tested,
    // converted to the grab's device pixels.
    meter.Start(QGuiApplication::platformName(), rects, [&viewer, rects] {
        const QImage shown = viewer.grab().toImage();
        const QPointF centre = QPointF(rects.front().center()) * shown.devicePixelRatio();
        std::printf("sharp %s\n", tovi::bench::IsSharp(shown, centre.toPoint()) ? "yes" : "no");
        std::fflush(stdout);
        viewer.PrintArrivals();
    });
    return app.exec();
}
