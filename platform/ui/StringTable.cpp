/*
 * Looks up numbered strings, translates them and fills in their placeholders. Values become text
 * before substitution, and FormatText makes one pass over the format, so inserted text is not
 * scanned again.
 */
#include "platform/ui/StringTable.h"

#include <QCoreApplication>

#include "platform/system/Utf16Text.h"
#include "res/StringTable.h"

namespace tovi {

QString LoadString(int id)
{
    // The table holds the Russian source texts; the language in use translates them.
    const QString text = StringById(id);
    return text.isEmpty() ? text : QCoreApplication::translate("StringTable", text.toUtf8().constData());
}

FormatArg::FormatArg(const char16_t* text)
    : m_text(ToQString(std::u16string_view(text)))
{
}

QString FormatText(const QString& format, std::initializer_list<FormatArg> args)
{
    QString out;
    out.reserve(format.size());
    auto next = args.begin();
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        // A "%" in last place is copied as it is; the check also keeps format[i + 1] in range.
        if (c != QLatin1Char('%') || i + 1 == format.size()) {
            out += c;
            continue;
        }
        const QChar kind = format[i + 1];
        if (kind == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
        } else if (kind == QLatin1Char('s') || kind == QLatin1Char('d') || kind == QLatin1Char('i')
            || kind == QLatin1Char('u')) {
            // With the single value 5, "%d/%d" gives "5/": the second placeholder is consumed but
            // adds nothing.
            if (next != args.end())
                out += (next++)->Text();
            ++i;
        } else {
            // Copies only the "%"; the next character takes its own turn.
            out += c;
        }
    }
    return out;
}

QString FormatString(int id, std::initializer_list<FormatArg> args)
{
    return FormatText(LoadString(id), args);
}

QString TooLongMessage(int maxChars)
{
    return FormatText(
        QCoreApplication::translate("StringTable", "Введите не более %d символов."), {maxChars});
}

} // namespace tovi
