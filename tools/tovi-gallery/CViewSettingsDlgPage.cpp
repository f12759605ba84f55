// Gallery page: the view settings with reconnect on, a cap of five frames a second and English
// chosen, read from settings of the page's own (the program's file is never touched).
#include "dialogs/CViewSettingsDlg.h"
#include "platform/system/ExtensionSettings.h"
#include "platform/system/ViewSettings.h"
#include "platform/ui/Language.h"
#include "tools/tovi-gallery/Gallery.h"

namespace {

QImage Render(const tovi::gallery::Context& context)
{
    tovi::ExtensionSettings settings;
    settings.SetValue(tovi::ViewSettings::ReconnectKey(), true);
    settings.SetValue(tovi::ViewSettings::FrameCapKey(), 5);
    settings.SetValue(QLatin1String(tovi::LanguageSettingKey), QStringLiteral("en"));
    tovi::CViewSettingsDlg dialog(nullptr, &settings);
    dialog.SetCoverArea(context.treeWindow);
    return tovi::gallery::Snapshot(dialog);
}

const tovi::gallery::Registrar page("CViewSettingsDlg", Render);

} // namespace
