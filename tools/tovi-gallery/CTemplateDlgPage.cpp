// Gallery page: the template picker on the sample template file.
#include "dialogs/CTemplateDlg.h"
#include "tools/tovi-gallery/Gallery.h"

namespace {

QImage Render(const tovi::gallery::Context& context)
{
    tovi::CTemplateDlg dialog(nullptr, context.folder);
    dialog.SetCoverArea(context.treeWindow);
    return tovi::gallery::Snapshot(dialog);
}

const tovi::gallery::Registrar page("CTemplateDlg", Render);

} // namespace
