// Gallery page: the tree window with a sample tree of groups and cameras, one group opened.
#include <QRect>
#include <QTreeWidgetItem>

#include "platform/ui/MessageBox.h"
#include "store/CameraTable.h"
#include "store/Outline.h"
#include "store/PlainTree.h"
#include "store/StoreFiles.h"
#include "tests/support/CToviDlgProbe.h"
#include "tools/tovi-gallery/Gallery.h"
#include "treewnd/CToviDlg.h"
#include "treewnd/CameraTreeWidget.h"

namespace {

// Builds the same sample twice, as a tree and as a flat record table, and saves both. The window
// is given only the folder, so the files have to be written before it is opened.
QImage Render(const tovi::gallery::Context& context)
{
    tovi::CameraTable table;
    tovi::PlainTree tree;
    // The returned handle is the parent for the group's cameras below. Records are appended in the
    // order of the tree items, each group before its cameras, with the same names on both sides.
    const auto office = tree.Insert(u"Офис", 0, 0, 0);
    table.Append(tovi::CameraRecord::Group(u"Офис"));
    for (const char16_t* camera : {u"Вход", u"Приёмная", u"Коридор"}) {
        tree.Insert(camera, 0, 0, office);
        table.Append(tovi::CameraRecord::Camera(camera, u"192.168.0.10", u"snap.jpg", u"", u""));
    }
    const auto yard = tree.Insert(u"Двор и парковка", 0, 0, 0);
    table.Append(tovi::CameraRecord::Group(u"Двор и парковка"));
    for (const char16_t* camera : {u"Ворота", u"Парковка"}) {
        tree.Insert(camera, 0, 0, yard);
        table.Append(tovi::CameraRecord::Camera(camera, u"192.168.0.20", u"snap.jpg", u"", u""));
    }
    tree.Insert(u"Склад", 0, 0, 0);
    table.Append(tovi::CameraRecord::Camera(u"Склад", u"192.168.0.30", u"snap.jpg", u"", u""));
    tovi::WriteCameraFile(context.folder / tovi::CameraFileName, table);
    tovi::WriteOutline(context.folder / tovi::OutlineFileName, tree);

    tovi::TreeWindowEnvironment env;
    env.folder = QString::fromStdString(context.folder.string() + "/");
    env.handleSignals = false;
    // The page shows the window at its default size, as on a desktop screen it fits.
    env.availableArea = [] { return QRect(0, 0, 1920, 1080); };
    tovi::CToviDlg window(env);
    window.OnInitDialog();
    // Set after OnInitDialog, so that this geometry replaces any that the initialisation applies.
    window.setGeometry(context.treeWindow);
    QTreeWidgetItem* first = tovi::CToviDlgProbe::Tree(window).topLevelItem(0);
    first->setExpanded(true);
    // Child 1 is the second row of the first group; with the insertion order kept, that is
    // "Приёмная" under "Офис". The group is expanded first so that the selected row can be seen.
    tovi::CToviDlgProbe::Tree(window).setCurrentItem(first->child(1));
    QImage image = tovi::gallery::Snapshot(window);
    // A gallery run leaves nothing behind in the sample folder.
    window.done(tovi::IDCANCEL);
    // The pages share one folder, so these files would otherwise still be there for pages rendered
    // later.
    std::filesystem::remove(context.folder / tovi::CameraFileName);
    std::filesystem::remove(context.folder / tovi::OutlineFileName);
    return image;
}

const tovi::gallery::Registrar page("CToviDlg", Render);

} // namespace
