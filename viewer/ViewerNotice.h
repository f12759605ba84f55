#pragma once

#include <QLabel>

class QTimer;

namespace tovi {

/// One line over the top of the viewer's drawing area: where a snapshot went, how many frames
/// save-every has kept. A transient notice goes after a few seconds across the area; a steady
/// one stays until it is replaced or cleared, as a badge in the top right corner no wider than
/// its text, so that the live pictures stay in sight.
class ViewerNotice final : public QLabel {
    Q_OBJECT
public:
    explicit ViewerNotice(QWidget* parent);

    void ShowFor(const QString& text);
    void ShowSteady(const QString& text);
    void Clear();
    /// Lays the notice across the top of area (parent coordinates).
    void Place(const QRect& area);

    static constexpr int kShownMs = 5000;
    static constexpr int kBelowMarks = 14; // the mark's box ends 10 pixels below a tile's top

private:
    void ShowText(const QString& text);

    QTimer* m_pTimer;
    QRect m_rcArea;
    bool m_bSteady = false; // the notice showing is the steady one (a corner badge)
};

} // namespace tovi
