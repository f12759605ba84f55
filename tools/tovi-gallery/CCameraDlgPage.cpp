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
    dialog.SetCamera(tovi::CameraRecord::Camera(
        u"Двор", u"192.168.0.90:8080", u"axis-cgi/jpg/image.cgi", u"оператор", u"sample"));
    return tovi::gallery::Snapshot(dialog);
}

const tovi::gallery::Registrar page("CCameraDlg", Render);

} // namespace
