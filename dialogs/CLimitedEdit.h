#pragma once

#include <QLineEdit>

namespace tovi {

/// A single-line edit with an input limit: the user cannot type beyond it, but a text set by the
/// program is held whole, so that the check on saving can refuse it instead of cutting it.
/// Once the user shortens such a text, the limit follows it down.
class CLimitedEdit final : public QLineEdit {
    Q_OBJECT
public:
    explicit CLimitedEdit(QWidget* parent = nullptr);

    void SetLimit(int maxChars);
    int Limit() const { return m_nLimit; }

    /// Sets the text without cutting it to the limit.
    void SetFullText(const QString& text);

private:
    void FollowText();

    int m_nLimit = 32767;
};

} // namespace tovi
