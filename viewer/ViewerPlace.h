#pragma once

class QScreen;
class QWidget;

namespace tovi {

class ExtensionSettings;

/// Where the viewer window stands: opened maximized over a screen's available area, full screen
/// and back to the state it left, and the place it had when it last closed (Tovi.ini, group
/// Viewer). GUI thread only.
class ViewerPlace final {
public:
    /// settings: where the place is remembered; none: nothing is.
    ViewerPlace(QWidget& window, ExtensionSettings* settings);

    /// Before the first show: the full available size of the parent's screen (or the primary
    /// one), maximized; then the remembered place, where its screen is still there and holds it.
    void Open(QWidget* parent);
    /// The viewer opens on this screen (none: where it would anyway), full screen or as it
    /// would anyway.
    void StartOn(QScreen* screen, bool fullScreen);
    /// Into full screen, or back to maximized or normal, whichever it was before.
    void ToggleFullScreen();
    void Save() const;

private:
    void Restore();

    QWidget& m_window;
    ExtensionSettings* m_pSettings;
    bool m_bWasMaximized = true; // the state full screen returns to
};

} // namespace tovi
