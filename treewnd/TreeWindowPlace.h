#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace tovi {

/// Gives the tree window the last run's size and place (Tovi.ini, group "Tree") or `defaultSize`
/// in the middle of `area`, but never larger than `area` and always on it. An empty area (no
/// screen) leaves the place alone.
void FitTreeWindow(QWidget& window, QSize defaultSize, const QRect& area);

/// Keeps the tree window's size and place in Tovi.ini for the next run.
void RememberTreeWindowPlace(const QWidget& window);

} // namespace tovi
