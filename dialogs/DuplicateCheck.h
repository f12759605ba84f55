#pragma once

#include <string>
#include <vector>

#include <QString>

class QWidget;

namespace tovi {

/// True when one of existing equals value exactly (same UTF-16 units, case-sensitive).
bool IsTaken(const std::vector<std::u16string>& existing, const QString& value);

/// The editors' duplicate check: when value is taken, shows the numbered string stringId with the
/// value for its "%s" and the stop icon, puts the focus on edit and returns true.
bool RefuseIfTaken(QWidget& dialog, const std::vector<std::u16string>& existing, const QString& value,
    int stringId, QWidget& edit);

} // namespace tovi
