#include "treewnd/TreeWindowPlace.h"

#include <algorithm>
#include <array>
#include <utility>

#include <QMargins>
#include <QWidget>

#include "platform/system/ExtensionSettings.h"

namespace tovi {

void FitTreeWindow(QWidget& window, QSize defaultSize, const QRect& area)
{
    // The size and place of the last run, when there was one; the frame's top left as saved.
    const int width = Extension().IntValue(QStringLiteral("Tree/Width"), 0, 0, 65535);
    const int height = Extension().IntValue(QStringLiteral("Tree/Height"), 0, 0, 65535);
    const bool remembered = width > 0 && height > 0;
    const QSize wanted = remembered ? QSize(width, height) : defaultSize;
    if (area.isEmpty()) {
        window.resize(wanted);
        return;
    }
    const QRect client = window.geometry();
    const QRect frame = window.frameGeometry();
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
        frame.right() - client.right(), frame.bottom() - client.bottom());
    // A small screen gets all of its available area, so the bar and the view button stay in reach.
    const QSize size = wanted.boundedTo(area.size().shrunkBy(margins));
    QRect placed(QPoint(0, 0), size.grownBy(margins));
    if (remembered)
        placed.moveTopLeft(QPoint(Extension().IntValue(QStringLiteral("Tree/X"), 0, -65535, 65535),
            Extension().IntValue(QStringLiteral("Tree/Y"), 0, -65535, 65535)));
    else
        placed.moveCenter(area.center());
    // Kept on the screen: a place from another screen layout is pulled back onto this one.
    placed.moveLeft(std::max(area.left(), std::min(placed.left(), area.right() + 1 - placed.width())));
    placed.moveTop(std::max(area.top(), std::min(placed.top(), area.bottom() + 1 - placed.height())));
    window.resize(size);
    // The place is the frame's, as pos() reads it back at the end. Before the window exists Qt
    // takes a move as the frame's; once it exists, as the client area's while the frame is not
    // known yet (a window manager adds it after the window shows), and the window would creep
    // up by its title bar at each start.
    if (!window.testAttribute(Qt::WA_WState_Created) || frame != client)
        window.move(placed.topLeft());
}

void RememberTreeWindowPlace(const QWidget& window)
{
    const std::array<std::pair<const char*, int>, 4> values{
        {{"Tree/X", window.pos().x()}, {"Tree/Y", window.pos().y()}, {"Tree/Width", window.size().width()},
            {"Tree/Height", window.size().height()}}};
    for (const auto& [key, value] : values) {
        const QString name = QString::fromLatin1(key);
        if (Extension().Value(name).toString() != QString::number(value))
            Extension().SetValue(name, value);
    }
}

} // namespace tovi
