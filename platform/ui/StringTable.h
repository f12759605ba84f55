#pragma once

#include <concepts>
#include <initializer_list>

#include <QString>

namespace tovi {

/// One value for a "%s" or "%d" placeholder: a text or a whole number.
class FormatArg final {
public:
    FormatArg(const QString& text)
        : m_text(text)
    {
    }                                // NOLINT: implicit by design
    FormatArg(const char16_t* text); // NOLINT
    template <std::integral T>
    FormatArg(T number)
        : m_text(QString::number(number))
    {
    } // NOLINT

    const QString& Text() const { return m_text; }

private:
    QString m_text;
};

/// The text of a numbered string (res/StringTable.h); empty for an unknown number.
QString LoadString(int id);

/// Substitutes the values, in order, for the placeholders %s, %d, %i and %u of format; "%%"
/// gives "%". Values go in as plain text and are never read as formats themselves, so a "%"
/// inside a camera name stays a "%". A placeholder without a value becomes empty; any other
/// "%" sequence is kept as it is.
QString FormatText(const QString& format, std::initializer_list<FormatArg> args);

/// FormatText on the numbered string id.
QString FormatString(int id, std::initializer_list<FormatArg> args);

/// The refusal shown when a text is longer than its field allows.
QString TooLongMessage(int maxChars);

} // namespace tovi
