#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include <QImage>
#include <QRect>

class QDialog;
class QWidget;

namespace tovi::gallery {

/// What every page may use: a sample program folder (with a template file) and the tree window's
/// geometry, which full-screen dialogs cover.
struct Context {
    std::filesystem::path folder;
    QRect treeWindow;
};

using RenderFunction = std::function<QImage(const Context&)>;

/// Adds a page; its picture is saved as <name>.png. False when the name is taken.
bool Register(const std::string& name, RenderFunction render);

/// Every registered page by name.
const std::map<std::string, RenderFunction>& Pages();

/// Shows the window offscreen, lets it lay out and paint, and returns what it shows.
QImage Snapshot(QWidget& window);

/// Registers a page at start-up: `static tovi::gallery::Registrar page("CCameraDlg", Render);`
class Registrar final {
public:
    Registrar(const std::string& name, RenderFunction render);
};

} // namespace tovi::gallery
