#pragma once

#include <QString>

#include <functional>

#include "viewer/ViewerEnvironment.h"

class QWidget;

namespace tovi {

/// What the tree window takes from the world. The application fills the hooks with the splash,
/// help and about windows (they live above the tree window); tests hand in a temporary folder.
struct TreeWindowEnvironment {
    /// Program folder with a trailing "/"; empty: the folder of the executable.
    QString folder;
    /// Start-up's splash, owned by the tree window; empty: no splash.
    std::function<void(QWidget* owner)> showSplash;
    /// Commands 32801 (help) and 32871 (about): run modally with the program folder.
    std::function<void(QWidget* owner, const QString& folder)> openHelp;
    std::function<void(QWidget* owner, const QString& folder)> openAbout;
    /// SIGTERM and SIGINT end the run like "Выход" (off for tests that raise no signals).
    bool handleSignals = true;
    ViewerEnvironment viewer{};
};

} // namespace tovi
