#pragma once

#include <QString>

class QCheckBox;
class QWidget;

namespace tovi {

class CLimitedEdit;

/// One pass of data exchange between a dialog's fields and its controls. Loading puts the fields
/// into the controls; saving reads them back and stops at the first refused control, whose
/// refusal has then been shown and which then has the focus.
class DataExchange final {
public:
    DataExchange(QWidget& dialog, bool save)
        : m_dialog(dialog)
        , m_bSave(save)
    {
    }

    bool Saving() const { return m_bSave; }
    bool Failed() const { return m_bFailed; }
    QWidget& Dialog() const { return m_dialog; }
    void Fail() { m_bFailed = true; }

private:
    QWidget& m_dialog;
    bool m_bSave;
    bool m_bFailed = false;
};

/// The edit's text with its maximum length: loading sets the text and the input limit; saving
/// refuses a longer text with the "too long" message.
void ExchangeText(DataExchange& dx, CLimitedEdit& edit, QString& value, int maxChars);

/// A check box with its state 0 (clear), 1 (checked) or 2 (undetermined).
void ExchangeCheck(DataExchange& dx, QCheckBox& box, int& value);

} // namespace tovi
