// Gallery page: the about dialog.
#include "app/CAboutDlg.h"
#include "tools/tovi-gallery/Gallery.h"

namespace {

QImage Render(const tovi::gallery::Context& context)
{
    tovi::CAboutDlg dialog(nullptr, [](const QUrl&) {});
    dialog.SetCoverArea(context.treeWindow);
    return tovi::gallery::Snapshot(dialog);
}

const tovi::gallery::Registrar page("CAboutDlg", Render);

} // namespace
