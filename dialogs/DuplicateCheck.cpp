/*
 * Looks a typed value up in a list of strings already in use and, on a match, tells the user and
 * returns them to the field.
 */
#include "dialogs/DuplicateCheck.h"

#include <algorithm>

#include <QWidget>

#include "platform/ui/MessageBox.h"
#include "platform/ui/StringTable.h"

namespace tovi {

bool IsTaken(const std::vector<std::u16string>& existing, const QString& value)
{
    // Converted once before the search; the text is neither trimmed nor normalised.
    const std::u16string wanted = value.toStdU16String();
    return std::find(existing.begin(), existing.end(), wanted) != existing.end();
}

bool RefuseIfTaken(QWidget& dialog, const std::vector<std::u16string>& existing, const QString& value,
    int stringId, QWidget& edit)
{
    if (!IsTaken(existing, value))
        return false;
    ShowMessageBox(&dialog, FormatString(stringId, {value}), MB_ICONHAND);
    edit.setFocus(Qt::OtherFocusReason);
    return true;
}

} // namespace tovi
