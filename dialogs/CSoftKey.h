#pragma once

#include <QPushButton>

namespace tovi {

/// One key of the soft-key bar: a desktop push button that also shows where the keyboard focus
/// is when it is the default key (some styles mark the default and the focused key alike).
class CSoftKey final : public QPushButton {
    Q_OBJECT
public:
    CSoftKey(const QString& text, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tovi
