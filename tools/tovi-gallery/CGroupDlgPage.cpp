// Gallery page: the group editor with a name typed.
#include "dialogs/CGroupDlg.h"
#include "tools/tovi-gallery/Gallery.h"

namespace {

QImage Render(const tovi::gallery::Context& context)
{
    tovi::CGroupDlg dialog;
    dialog.SetCoverArea(context.treeWindow);
    dialog.SetName(QStringLiteral("Склад и ворота"));
    dialog.SetAddToRoot(1);
    return tovi::gallery::Snapshot(dialog);
}

const tovi::gallery::Registrar page("CGroupDlg", Render);

} // namespace
