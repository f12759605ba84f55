/*
 * Moves values between dialog fields and variables, in the direction given by dx.Saving(). The
 * first field that fails marks the exchange as failed, and the later calls then return at once, so
 * the user sees one message and the focus stays on the field at fault.
 */
#include "dialogs/DataExchange.h"

#include <QCheckBox>

#include "dialogs/CLimitedEdit.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/StringTable.h"

namespace tovi {

void ExchangeText(DataExchange& dx, CLimitedEdit& edit, QString& value, int maxChars)
{
    if (dx.Failed())
        return;
    if (!dx.Saving()) {
        edit.SetLimit(maxChars);
        edit.SetFullText(value);
        return;
    }
    // The length counts UTF-16 units, and a text of exactly maxChars passes. On failure value
    // keeps its old content.
    const QString text = edit.text();
    if (text.size() > maxChars) {
        ShowMessageBox(&dx.Dialog(), TooLongMessage(maxChars), MB_ICONEXCLAMATION);
        edit.setFocus(Qt::OtherFocusReason);
        edit.selectAll();
        dx.Fail();
        return;
    }
    value = text;
}

void ExchangeCheck(DataExchange& dx, QCheckBox& box, int& value)
{
    if (dx.Failed())
        return;
    if (!dx.Saving()) {
        if (value == Qt::PartiallyChecked)
            box.setTristate(true);
        box.setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
        return;
    }
    // Values 0, 1 and 2 survive a load and save unchanged; another value, such as 5, loads as
    // unchecked and is saved as 0.
    value = box.checkState() == Qt::Checked ? 1 : box.checkState() == Qt::PartiallyChecked ? 2 : 0;
}

} // namespace tovi
