// Gallery page: the password prompt at its small size, a few characters typed (shown masked).
#include <QLineEdit>

#include "dialogs/CPasswordDlg.h"
#include "platform/ui/ModalRun.h"
#include "tools/tovi-gallery/Gallery.h"

namespace {

QImage Render(const tovi::gallery::Context& context)
{
    tovi::CPasswordDlg dialog;
    dialog.SetCoverArea(context.treeWindow);
    dialog.show();
    if (auto* edit = tovi::FindControl<QLineEdit>(dialog, tovi::kCtlPassword))
        edit->setText(QStringLiteral("sample"));
    return tovi::gallery::Snapshot(dialog);
}

const tovi::gallery::Registrar page("CPasswordDlg", Render);

} // namespace
