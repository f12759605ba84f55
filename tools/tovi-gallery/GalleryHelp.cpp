// Gallery page: the help window with the program's Help.html.
#include <QCoreApplication>
#include <QFile>

#include "app/CHelpDlg.h"
#include "platform/ui/Language.h"
#include "tools/tovi-gallery/Gallery.h"

namespace {

QImage Render(const tovi::gallery::Context& context)
{
    // The help page (in the language in use) built beside the program, copied into the sample folder.
    const QString name = tovi::LocalizedFileName(QStringLiteral("Help.html"));
    const QString built = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
    const QString copy = QString::fromStdString(context.folder.string()) + QLatin1Char('/') + name;
    QFile::remove(copy);
    QFile::copy(built, copy);
    tovi::CHelpDlg dialog(nullptr, QString::fromStdString(context.folder.string() + "/"));
    dialog.SetCoverArea(context.treeWindow);
    QImage image = tovi::gallery::Snapshot(dialog);
    QFile::remove(copy);
    return image;
}

const tovi::gallery::Registrar page("CHelpDlg", Render);

} // namespace
