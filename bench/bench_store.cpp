// Reading and writing the store's two large files at 10,000 entries: the camera file and the
// outline (into and from PlainTree). Writes are measured as the program does them (fsync of the
// data and the folder) and without fsync, to show what the disk's flush costs.
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>

#include "store/AtomicFile.h"
#include "store/Outline.h"
#include "store/PlainTree.h"
#include "store/StoreFiles.h"

namespace {

namespace fs = std::filesystem;
constexpr int Entries = 10000;

// The folder is made on the first call and shared by every later one. If creation throws, the
// static stays uninitialised and the next call tries again.
fs::path Folder()
{
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "tovi-bench-XXXXXX").string();
        // mkdtemp overwrites the six X's in the string itself, so the pattern holds the real path
        // afterwards.
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        return fs::path(pattern);
    }();
    return folder;
}

std::u16string Numbered(std::u16string_view prefix, int number)
{
    std::u16string text(prefix);
    // Decimal digits have the same codes in UTF-16 as in ASCII, so widening each char is enough.
    for (const char digit : std::to_string(number))
        text.push_back(static_cast<char16_t>(digit));
    return text;
}

tovi::CameraTable Cameras()
{
    tovi::CameraTable table;
    for (int i = 0; i < Entries; ++i) {
        // Every hundredth entry is a group, which gives 100 groups and 9,900 cameras.
        if (i % 100 == 0)
            table.Append(tovi::CameraRecord::Group(Numbered(u"Группа ", i / 100)));
        else
            table.Append(tovi::CameraRecord::Camera(Numbered(u"Камера ", i), u"192.168.10.20:8080",
                u"axis-cgi/jpg/image.cgi", u"admin", u"password"));
    }
    return table;
}

// 100 groups of 99 cameras, one of every ten groups nested in the previous one.
tovi::PlainTree Tree()
{
    tovi::PlainTree tree;
    tovi::OutlineTree::Item group = 0;
    for (int i = 0; i < Entries; ++i) {
        // The parent is evaluated before the assignment, so group still names the previous group:
        // at i = 500, group 5 goes under group 4. For other groups the parent is 0, the top level.
        if (i % 100 == 0)
            group = tree.Insert(Numbered(u"Группа ", i / 100), 1, 1, i % 1000 == 500 ? group : 0);
        else
            tree.Insert(Numbered(u"Камера ", i), 0, 0, group);
    }
    return tree;
}

// Turns iterations into entries, so the reported rate is entries a second, not files.
void Report(benchmark::State& state)
{
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * Entries);
}

void CameraFileWrite(benchmark::State& state)
{
    const tovi::CameraTable table = Cameras();
    const fs::path file = Folder() / tovi::CameraFileName;
    for (auto _ : state) {
        // Argument 1 takes the program's own write, 0 the same bytes without the flush. Forming
        // the bytes stays inside the timed loop in the second branch too, which keeps the two
        // comparable.
        if (state.range(0))
            benchmark::DoNotOptimize(tovi::WriteCameraFile(file, table));
        else
            benchmark::DoNotOptimize(tovi::WriteFileAtomically(file, tovi::CameraFileBytes(table),
                {.access = tovi::FileAccess::OwnerOnly, .durable = false}));
    }
    Report(state);
}

void CameraFileRead(benchmark::State& state)
{
    const fs::path file = Folder() / tovi::CameraFileName;
    // Writes its own input, so the read does not depend on a write benchmark having run, for
    // instance under a filter. A true result means failure, and skipping before the loop keeps it
    // from running.
    if (tovi::WriteCameraFile(file, Cameras()))
        state.SkipWithError("cannot write the camera file");
    for (auto _ : state) {
        // A new table for each pass, so the count below is that of one read and not a running sum.
        tovi::CameraTable table;
        tovi::ReadCameraFile(file, table);
        if (table.Count() != Entries)
            state.SkipWithError("wrong record count");
        benchmark::DoNotOptimize(table);
    }
    Report(state);
}

void OutlineWrite(benchmark::State& state)
{
    // Built once before the loop; only turning the tree into bytes and writing them is timed.
    const tovi::PlainTree tree = Tree();
    const fs::path file = Folder() / tovi::OutlineFileName;
    for (auto _ : state) {
        if (state.range(0))
            benchmark::DoNotOptimize(tovi::WriteOutline(file, tree));
        else
            benchmark::DoNotOptimize(
                tovi::WriteFileAtomically(file, tovi::OutlineBytes(tree), {.durable = false}));
    }
    Report(state);
}

void OutlineRead(benchmark::State& state)
{
    const fs::path file = Folder() / tovi::OutlineFileName;
    if (tovi::WriteOutline(file, Tree()))
        state.SkipWithError("cannot write the outline");
    for (auto _ : state) {
        tovi::PlainTree tree;
        tovi::ReadOutline(file, tree);
        if (tree.Size() != static_cast<std::size_t>(Entries))
            state.SkipWithError("wrong line count");
        benchmark::DoNotOptimize(tree);
    }
    Report(state);
}

} // namespace

BENCHMARK(CameraFileRead)->Unit(benchmark::kMillisecond)->UseRealTime();
// Real time is used because a thread waiting for the disk spends almost no CPU time, which would
// hide the cost of fsync.
BENCHMARK(CameraFileWrite)->ArgName("fsync")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OutlineRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OutlineWrite)->ArgName("fsync")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Written out instead of BENCHMARK_MAIN so that the temporary folder can be removed after the last
// benchmark.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    // The error_code overload reports failure without throwing, so a failed clean-up does not
    // change the exit code.
    fs::remove_all(Folder(), ignored);
    return 0;
}
