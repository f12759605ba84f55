// The plain Qt viewer bench_viewer measures the program against: a window at 0,0 of the given
// size with the given tiles, or an N x N grid of the given cameras. It prints nothing; the
// benchmark measures it from outside, as it measures the program.

#include <QApplication>
#include <QCommandLineParser>
#include <QUrl>

#include "bench/plain/PlainViewer.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("window"), QStringLiteral("window size"), QStringLiteral("WxH"),
        QStringLiteral("1920x1080")});
    parser.addOption(
        {QStringLiteral("tile"), QStringLiteral("a tile and its camera"), QStringLiteral("x,y,w,h,url")});
    parser.addOption({QStringLiteral("grid"), QStringLiteral("an N x N grid"), QStringLiteral("N")});
    parser.addOption({QStringLiteral("url"), QStringLiteral("a grid tile's camera"), QStringLiteral("url")});
    parser.process(app);
    const QStringList size = parser.value(QStringLiteral("window")).split(u'x');
    const QSize window(size.value(0).toInt(), size.value(1).toInt());

    std::vector<tovi::bench::PlainViewer::Tile> tiles;
    for (const QString& value : parser.values(QStringLiteral("tile"))) {
        const QStringList parts = value.split(u',');
        if (parts.size() < 5)
            return 2;
        tiles.push_back({QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt()),
            QUrl(parts.mid(4).join(u','))});
    }
    if (parser.isSet(QStringLiteral("grid"))) {
        const QStringList urls = parser.values(QStringLiteral("url"));
        const std::vector<QRect> rects
            = tovi::bench::PlainViewer::GridRects(window, parser.value(QStringLiteral("grid")).toInt());
        for (std::size_t i = 0; i < rects.size() && i < static_cast<std::size_t>(urls.size()); ++i)
            tiles.push_back({rects[i], QUrl(urls[static_cast<qsizetype>(i)])});
    }
    if (tiles.empty() || window.isEmpty())
        return 2;
    tovi::bench::PlainViewer viewer(std::move(tiles));
    viewer.setGeometry(QRect(QPoint(0, 0), window));
    viewer.show();
    viewer.Run();
    return app.exec();
}
