/*
 * Collects the gallery's pages and turns a window into an image. Registrar objects hand their
 * render functions to Register, which puts them in one shared map; Pages later exposes that map,
 * ordered by name.
 */
#include "tools/tovi-gallery/Gallery.h"

#include <cstdio>

#include <QApplication>
#include <QPixmap>
#include <QWidget>

namespace tovi::gallery {

namespace {

std::map<std::string, RenderFunction>& Registry()
{
    // Created on first use, because a Registrar in another source file may be initialised before
    // this file's own globals.
    static std::map<std::string, RenderFunction> pages;
    return pages;
}

} // namespace

bool Register(const std::string& name, RenderFunction render)
{
    const bool added = Registry().emplace(name, std::move(render)).second;
    if (!added)
        std::fprintf(stderr, "tovi-gallery: page %s registered twice\n", name.c_str());
    return added;
}

const std::map<std::string, RenderFunction>& Pages()
{
    return Registry();
}

QImage Snapshot(QWidget& window)
{
    window.show();
    QApplication::processEvents();
    QImage image = window.grab().toImage();
    window.hide();
    return image;
}

Registrar::Registrar(const std::string& name, RenderFunction render)
{
    Register(name, std::move(render));
}

} // namespace tovi::gallery
