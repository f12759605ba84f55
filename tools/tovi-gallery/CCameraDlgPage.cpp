// Gallery page: the camera editor filled as when an existing camera is edited.
#include "dialogs/CCameraDlg.h"
#include "store/CameraTable.h"
#include "tools/tovi-gallery/Gallery.h"

namespace {

QImage Render(const tovi::gallery::Context& context)
{
    const tovi::CameraTable cameras;
    tovi::CCameraDlg dialog(nullptr, cameras, true, context.folder);
    dialog.SetCoverArea(context.treeWindow);
    dialog.SetName(QStringLiteral("Двор"));
    dialog.SetAddress(QStringLiteral("192.168.0.90:8080"));
    dialog.SetJpegPath(QStringLiteral("axis-cgi/jpg/image.cgi"));
    dialog.SetUser(QStringLiteral("оператор"));
    dialog.SetPassword(QStringLiteral("sample"));
    return tovi::gallery::Snapshot(dialog);
}

const tovi::gallery::Registrar page("CCameraDlg", Render);

} // namespace
