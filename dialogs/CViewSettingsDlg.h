#pragma once

#include <vector>

#include <QVariant>

#include "dialogs/CDialogFrame.h"

class QWidget;

namespace tovi {

class ExtensionSettings;

/// "Параметры просмотра" (template 180): the viewer's extension settings, one row each. "Ок"
/// writes every row to the extension settings; a later viewer start uses them.
class CViewSettingsDlg final : public CDialogFrame {
    Q_OBJECT
public:
    /// One row of the dialog: a switch, a whole number in a range, or the interface language (a
    /// list of the languages, stored by code; it shows from the next start).
    struct Row {
        enum class Kind { Switch, Number, Language };
        Kind kind;
        int control;  ///< its id (the control's object name)
        int text;     ///< string number: the switch's text; a number's "%d" format; the list's label
        int zeroText; ///< string number shown for a number's 0, or 0
        QString key;  ///< in Tovi.ini
        int defaultValue;
        int lowest;
        int highest;
    };
    /// The rows, top to bottom; one more setting is one more entry.
    static const std::vector<Row>& Rows();

    /// settings: where the rows are read and written (the program's by default).
    explicit CViewSettingsDlg(QWidget* parent = nullptr, ExtensionSettings* settings = nullptr);
    ~CViewSettingsDlg() override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    ExtensionSettings& m_settings;
    std::vector<QWidget*> m_controls; // one per row
};

} // namespace tovi
