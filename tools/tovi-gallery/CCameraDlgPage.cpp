// Gallery page: the camera editor filled as when an existing https camera is edited, with the
// key trusted at its first connection in the certificate row.
#include <QByteArray>

#include "dialogs/CCameraDlg.h"
#include "platform/system/PinnedKeys.h"
#include "store/CameraTable.h"
#include "tools/tovi-gallery/Gallery.h"

namespace {

QImage Render(const tovi::gallery::Context& context)
{
    const tovi::CameraTable cameras;
    // The gallery's settings live in memory only: the pin goes nowhere and is taken back.
    const QString host = QStringLiteral("192.168.0.90:8443");
    QByteArray digest;
    for (int i = 0; i < 32; ++i)
        digest.append(static_cast<char>(0x3c + 7 * i));
    tovi::PinKey(host, QStringLiteral("sha256//") + QString::fromLatin1(digest.toBase64()));
    tovi::CCameraDlg dialog(nullptr, cameras, true, context.folder);
    dialog.SetCoverArea(context.treeWindow);
    dialog.SetCamera(tovi::CameraRecord::Camera(
        u"Двор", u"https://192.168.0.90:8443", u"axis-cgi/jpg/image.cgi", u"оператор", u"sample"));
    QImage image = tovi::gallery::Snapshot(dialog);
    tovi::ForgetPinnedKey(host);
    return image;
}

const tovi::gallery::Registrar page("CCameraDlg", Render);

} // namespace
