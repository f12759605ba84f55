// Start-up of the tree window with 10,000 records and 10,000 tree items: from construction to a
// shown tree, and the linking of items to records alone. Prints milliseconds.
#include <algorithm>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QTreeWidgetItemIterator>

#include "store/CameraTable.h"
#include "store/Outline.h"
#include "store/PlainTree.h"
#include "store/StoreFiles.h"
#include "tests/support/CToviDlgProbe.h"
#include "tests/support/store/TempDir.h"
#include "treewnd/CToviDlg.h"
#include "treewnd/CameraTreeWidget.h"

namespace {

constexpr int kGroups = 1000;
constexpr int kCamerasPerGroup = 9; // 1,000 groups + 9,000 cameras = 10,000 records and items

// Writes the same names in the same order to the flat table and to the tree, so each item has a
// record to be linked to. Cameras are numbered across groups: group 2, camera 3 is 2 * 9 + 3 = 21,
// which keeps the names unique.
void WriteStore(const tovi::test::TempDir& dir)
{
    tovi::CameraTable table;
    tovi::PlainTree tree;
    for (int g = 0; g < kGroups; ++g) {
        const std::u16string group = u"Группа " + QString::number(g).toStdU16String();
        table.Append(tovi::CameraRecord::Group(group));
        // Groups are stored with the same zeros as cameras, so the file does not mark them; the
        // handle is kept as the parent of the cameras that follow.
        const auto item = tree.Insert(group, 0, 0, 0);
        for (int c = 0; c < kCamerasPerGroup; ++c) {
            const std::u16string camera
                = u"Кам " + QString::number(g * kCamerasPerGroup + c).toStdU16String();
            table.Append(tovi::CameraRecord::Camera(camera, u"127.0.0.1:8080", u"snap.jpg", u"", u""));
            tree.Insert(camera, 0, 0, item);
        }
    }
    tovi::WriteCameraFile(dir / tovi::CameraFileName, table);
    tovi::WriteOutline(dir / tovi::OutlineFileName, tree);
}

} // namespace

int main(int argc, char** argv)
{
    // Only a default: a platform set in the environment wins, so the figures can also be taken on
    // a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tovi::test::TempDir dir;
    WriteStore(dir);

    std::vector<double> startups, links;
    // Each run builds a new window over the same files, which are written once, outside the
    // timing.
    for (int run = 0; run < 5; ++run) {
        tovi::TreeWindowEnvironment env;
        env.folder = QString::fromStdString(dir.Folder());
        env.handleSignals = false;
        QElapsedTimer timer;
        timer.start();
        tovi::CToviDlg window(env);
        window.OnInitDialog();
        window.show();
        QCoreApplication::processEvents();
        // Showing a widget only schedules its painting. Pending events are handled first, then
        // repaint draws at once, so the clock is read after the tree has been drawn.
        window.repaint();
        startups.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        // Checked after the clock is read, so that a store read in part fails the run instead of
        // giving a flattering time. Expected are 10,000 records and 1,000 top-level items.
        if (tovi::CToviDlgProbe::Cameras(window).Count() != kGroups * (1 + kCamerasPerGroup)
            || tovi::CToviDlgProbe::Tree(window).topLevelItemCount() != kGroups) {
            std::fprintf(stderr, "bench_startup: the store was not read whole\n");
            return 1;
        }
        // Back to the state the outline leaves (every item a plain camera), then link again.
        for (QTreeWidgetItemIterator it(&tovi::CToviDlgProbe::Tree(window)); *it; ++it) {
            tovi::CToviDlgProbe::Tree(window).SetImage(*it, 0);
            tovi::CameraTreeWidget::SetBold(*it, false);
        }
        // Restarted after the reset loop, so walking and resetting the items is not charged to the
        // linking.
        timer.restart();
        window.LinkItems();
        links.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        window.hide();
    }
    // Takes a copy, so sorting leaves the caller's list as it was. With five runs it returns index
    // 2, the third smallest; the list must not be empty.
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("records and items: %d\n", kGroups * (1 + kCamerasPerGroup));
    std::printf("start-up to a shown tree: median %.1f ms, best %.1f ms (5 runs)\n", median(startups),
        *std::min_element(startups.begin(), startups.end()));
    std::printf("linking a freshly read tree to its records: median %.2f ms, best %.2f ms\n", median(links),
        *std::min_element(links.begin(), links.end()));
    return 0;
}
