#pragma once

#include <string_view>

#include <QString>

namespace tovi {

/// A stored UTF-16 text (a record's field, an outline item) as a QString, every code unit kept.
QString ToQString(std::u16string_view text);

} // namespace tovi
