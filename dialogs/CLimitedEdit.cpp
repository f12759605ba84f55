/*
 * A line edit whose limit binds typing but lets a longer text set by code stay whole, shrinking
 * back as the user shortens it.
 */
#include "dialogs/CLimitedEdit.h"

#include <algorithm>

namespace tovi {

CLimitedEdit::CLimitedEdit(QWidget* parent)
    : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, [this] { FollowText(); });
}

void CLimitedEdit::SetLimit(int maxChars)
{
    m_nLimit = maxChars;
    setMaxLength(std::max<int>(m_nLimit, static_cast<int>(text().size())));
}

void CLimitedEdit::SetFullText(const QString& value)
{
    setMaxLength(std::max<int>(m_nLimit, static_cast<int>(value.size())));
    setText(value);
}

void CLimitedEdit::FollowText()
{
    const int length = static_cast<int>(text().size());
    // With limit 31 and a 40-character text, deleting to 35 lowers the maximum to 35; it stops
    // falling at 31.
    if (maxLength() > m_nLimit && length < maxLength())
        setMaxLength(std::max(m_nLimit, length));
}

} // namespace tovi
