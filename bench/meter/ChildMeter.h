#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QCommandLineParser>
#include <QRect>
#include <QSize>
#include <QSocketNotifier>
#include <QString>

namespace tovi::bench {

/// The measuring side of a benchmark's child process. It tells its parent on stdout, one line
/// each: "ready <platform> <x,y,w,h>..." when the window runs with its tiles, then at the end of
/// the warm-up and at the end of the window "meter start|end <wall s> <cpu s> <counts>...",
/// where cpu is the whole process's CPU time (every thread) and counts what the child counts
/// (bench_viewer: pictures downloaded per tile, then pictures shown per tile).
/// The parent reads the child's resident size then and writes a line to its stdin; the child
/// then runs its closing checks (which may print "warning: ..." lines), says "done" and keeps
/// running until the parent ends it.
class ChildMeter final {
public:
    using Counts = std::function<std::vector<std::uint64_t>()>;

    /// The options every child takes: --window=WxH, --warmup=ms, --measure=ms.
    static void AddOptions(QCommandLineParser& parser);
    ChildMeter(const QCommandLineParser& parser, Counts counts);

    QSize Window() const { return m_window; }
    /// Reports the tiles and starts the warm-up; checks runs when the parent has read the
    /// resident size.
    void Start(const QString& platform, const std::vector<QRect>& tiles, std::function<void()> checks = {});

private:
    void Report(const char* what) const;
    void AwaitParent();

    QSize m_window;
    int m_nWarmUpMs = 0;
    int m_nMeasureMs = 0;
    Counts m_counts;
    std::function<void()> m_checks;
    std::unique_ptr<QSocketNotifier> m_stdin;
};

} // namespace tovi::bench
