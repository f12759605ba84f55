#pragma once

#include <functional>

#include <QKeySequence>

class QBoxLayout;
class QWidget;

namespace tovi {

/// The key of a menu command of the tree window (Ctrl+N camera, Ctrl+G group, F2, Delete, F1,
/// Ctrl+Q), or none.
QKeySequence TreeCommandShortcut(int command);

/// Adds the tree window's bar to `layout`: the "Файл" and "Камера" menu buttons and the tool
/// buttons, every one running its command through `run`. The menu commands' actions belong to
/// `window`, so their keys work while the menus are closed.
void BuildTreeBar(QWidget& window, QBoxLayout& layout, const std::function<void(int)>& run);

} // namespace tovi
