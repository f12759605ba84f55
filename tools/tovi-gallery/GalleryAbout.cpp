// Gallery page: the about dialog.
#include "app/CAboutDlg.h"
#include "tools/tovi-gallery/Gallery.h"

namespace {

QImage Render(const tovi::gallery::Context& context)
{
    tovi::CAboutDlg dialog(nullptr, [](const QUrl&) {});
    dialog.SetCoverArea(context.treeWindow);
    // An installed program's data folder, as the about dialog names it.
    dialog.SetDataFolder(QStringLiteral("/home/user/.local/share/tovi/"));
    return tovi::gallery::Snapshot(dialog);
}

const tovi::gallery::Registrar page("CAboutDlg", Render);

} // namespace
