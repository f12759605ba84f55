#include "platform/system/Utf16Text.h"

namespace tovi {

QString ToQString(std::u16string_view text)
{
    // Not fromUtf16: it takes a leading U+FEFF for a byte-order mark and drops it, and a name
    // may start with one.
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

} // namespace tovi
