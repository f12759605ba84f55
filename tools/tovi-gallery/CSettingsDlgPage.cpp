// Gallery page: the settings dialog with the login password on and three layout cameras.
#include "dialogs/CSettingsDlg.h"
#include "store/SettingsRecord.h"
#include "tools/tovi-gallery/Gallery.h"

namespace {

QImage Render(const tovi::gallery::Context& context)
{
    tovi::SettingsRecord settings;
    settings.SetUsePassword(1);
    settings.SetTopLeftCamera(u"Двор");
    settings.SetTopRightCamera(u"Ворота");
    settings.SetBottomCamera(u"Склад");
    tovi::CSettingsDlg dialog;
    dialog.SetCoverArea(context.treeWindow);
    dialog.SetSettings(settings);
    dialog.SetSettingsFile(context.folder / "Tovi.pdb");
    dialog.SetCameraNames({QStringLiteral("Двор"), QStringLiteral("Ворота"), QStringLiteral("Склад")});
    return tovi::gallery::Snapshot(dialog);
}

const tovi::gallery::Registrar page("CSettingsDlg", Render);

} // namespace
