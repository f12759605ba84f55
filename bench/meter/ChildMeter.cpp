/*
 * Runs a timed measurement on Qt's event loop: after the ready line, two chained single-shot
 * timers print a snapshot at each end of the measured window, and only then is stdin watched. CPU
 * time is a running total, so the window's share is the end value minus the start value. The
 * timers hold a bare this, so the meter must outlive them.
 */
#include "bench/meter/ChildMeter.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <unistd.h>

#include <QTimer>

#include "bench/meter/ProcessCpu.h"

namespace tovi::bench {
namespace {

// "1920x1080" gives 1920 by 1080. Text without exactly two parts gives an invalid size, and a part
// that is no number becomes 0.
QSize ParseSize(const QString& text)
{
    const QStringList parts = text.split(u'x');
    return parts.size() == 2 ? QSize(parts[0].toInt(), parts[1].toInt()) : QSize();
}

} // namespace

void ChildMeter::AddOptions(QCommandLineParser& parser)
{
    parser.addOption({QStringLiteral("window"), QStringLiteral("window size"), QStringLiteral("WxH"),
        QStringLiteral("1920x1080")});
    parser.addOption(
        {QStringLiteral("warmup"), QStringLiteral("warm-up"), QStringLiteral("ms"), QStringLiteral("1500")});
    parser.addOption({QStringLiteral("measure"), QStringLiteral("measured window"), QStringLiteral("ms"),
        QStringLiteral("4000")});
}

ChildMeter::ChildMeter(const QCommandLineParser& parser, Counts counts)
    : m_window(ParseSize(parser.value(QStringLiteral("window"))))
    , m_nWarmUpMs(parser.value(QStringLiteral("warmup")).toInt())
    , m_nMeasureMs(parser.value(QStringLiteral("measure")).toInt())
    , m_counts(std::move(counts))
{
}

void ChildMeter::Start(const QString& platform, const std::vector<QRect>& tiles, std::function<void()> checks)
{
    m_checks = std::move(checks);
    std::string line = "ready " + platform.toStdString();
    for (const QRect& tile : tiles)
        line += " " + std::to_string(tile.x()) + "," + std::to_string(tile.y()) + ","
            + std::to_string(tile.width()) + "," + std::to_string(tile.height());
    std::printf("%s\n", line.c_str());
    // Output to a pipe is buffered in blocks, so without the flush the parent would wait for this
    // line.
    std::fflush(stdout);
    QTimer::singleShot(m_nWarmUpMs, Qt::PreciseTimer, [this] {
        Report("start");
        QTimer::singleShot(m_nMeasureMs, Qt::PreciseTimer, [this] {
            Report("end");
            AwaitParent();
        });
    });
}

void ChildMeter::AwaitParent()
{
    m_stdin = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(m_stdin.get(), &QSocketNotifier::activated, [this] {
        // The input is never read, so an enabled notifier would fire again and again and repeat
        // the checks.
        m_stdin->setEnabled(false);
        if (m_checks)
            m_checks();
        std::printf("done\n");
        std::fflush(stdout);
    });
}

void ChildMeter::Report(const char* what) const
{
    const double wall
        = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    std::string line = std::string("meter ") + what + " " + std::to_string(wall) + " "
        + std::to_string(ProcessCpuSeconds());
    for (std::uint64_t count : m_counts())
        line += " " + std::to_string(count);
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

} // namespace tovi::bench
