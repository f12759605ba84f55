/*
 * Lets the user edit a handful of stored settings through controls generated from one table. The
 * constructor walks that table and appends one control per row to m_controls; when the dialog is
 * first shown, OnInitDialog loads the stored values into them, and OnOK writes them back. Both
 * match control to row by index and cast by the row's kind, so table order, creation order and the
 * kind-to-widget mapping must agree.
 */
#include "dialogs/CViewSettingsDlg.h"

#include <system_error>

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>

#include "platform/system/ExtensionSettings.h"
#include "platform/system/ViewSettings.h"
#include "platform/ui/ErrorText.h"
#include "platform/ui/Language.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/StringTable.h"

namespace tovi {

namespace {

// In dialog units: four rows start at y 22, 36, 50 and 64, so the last ends at 76 within the
// template's 99.
constexpr int kFirstRowY = 22;
constexpr int kRowHeight = 14;

// "Не чаще %d кадров в секунду" around the number: the text before and after it.
void SplitAround(QSpinBox& box, const QString& format)
{
    const qsizetype at = format.indexOf(QLatin1String("%d"));
    // A text without the placeholder goes whole before the number, with a space to part them.
    if (at < 0) {
        box.setPrefix(format + QLatin1Char(' '));
        return;
    }
    box.setPrefix(format.left(at));
    // Skips both characters of the placeholder: in the example above it sits at index 8, so the
    // suffix starts at index 10.
    box.setSuffix(format.mid(at + 2));
}

} // namespace

// The table is built on the first call and shared afterwards. Switch defaults are held as 0 or 1;
// for the language row the default is a list index, not a code.
const std::vector<CViewSettingsDlg::Row>& CViewSettingsDlg::Rows()
{
    static const ViewSettings defaults;
    static const std::vector<Row> rows{
        {Row::Kind::Switch, kCtlReconnect, str::Reconnect, 0, ViewSettings::ReconnectKey(),
            defaults.reconnect ? 1 : 0, 0, 1},
        {Row::Kind::Number, kCtlFrameCap, str::FrameCap, str::NoFrameCap, ViewSettings::FrameCapKey(),
            defaults.frameCap, 0, ViewSettings::kMaxFrameCap},
        {Row::Kind::Switch, kCtlShowAge, str::ShowAge, 0, ViewSettings::ShowAgeKey(),
            defaults.showAge ? 1 : 0, 0, 1},
        {Row::Kind::Language, kCtlLanguage, str::InterfaceLanguage, 0, QLatin1String(LanguageSettingKey), 0,
            0, static_cast<int>(Languages().size()) - 1},
    };
    return rows;
}

CViewSettingsDlg::CViewSettingsDlg(QWidget* parent, ExtensionSettings* settings)
    : CDialogFrame(parent, kDlgViewSettings, QSize(138, 99), kMenuBarOkCancel)
    , m_settings(settings ? *settings : Extension())
{
    setObjectName(QStringLiteral("CViewSettingsDlg"));
    AddTitle(LoadString(str::ViewSettings));
    int y = kFirstRowY;
    for (const Row& row : Rows()) {
        const QRect units(3, y, 132, row.kind == Row::Kind::Switch ? 10 : 12);
        if (row.kind == Row::Kind::Switch) {
            m_controls.push_back(
                Place(new QCheckBox(LoadString(row.text)), row.control, units, Stretch::Width));
        } else if (row.kind == Row::Kind::Language) {
            // The label keeps its 64 units while the list takes the extra width; the list ends at
            // 69 + 66 = 135, level with the other rows.
            AddLabel(LoadString(row.text), QRect(3, y, 64, 12), Qt::AlignLeft | Qt::AlignVCenter);
            auto* list = new QComboBox;
            for (const LanguageChoice& language : Languages())
                list->addItem(QString::fromUtf16(language.displayName), QString::fromLatin1(language.code));
            list->setAccessibleName(LoadString(row.text));
            m_controls.push_back(Place(list, row.control, QRect(69, y, 66, 12), Stretch::Width));
        } else {
            auto* box = new QSpinBox;
            box->setRange(row.lowest, row.highest);
            SplitAround(*box, LoadString(row.text));
            // Qt shows this text in place of prefix, number and suffix when the box is at its
            // minimum, here 0.
            if (row.zeroText != 0)
                box->setSpecialValueText(LoadString(row.zeroText));
            box->setAccessibleName(LoadString(row.text));
            m_controls.push_back(Place(box, row.control, units, Stretch::Width));
        }
        y += kRowHeight;
    }
}

CViewSettingsDlg::~CViewSettingsDlg() = default;

bool CViewSettingsDlg::OnInitDialog()
{
    // The frame's loading and sizing come first; returning true afterwards lets it focus the first
    // control.
    CDialogFrame::OnInitDialog();
    for (std::size_t i = 0; i < Rows().size(); ++i) {
        const Row& row = Rows()[i];
        if (row.kind == Row::Kind::Switch) {
            static_cast<QCheckBox*>(m_controls[i])
                ->setChecked(m_settings.BoolValue(row.key, row.defaultValue != 0));
        } else if (row.kind == Row::Kind::Language) {
            auto* list = static_cast<QComboBox*>(m_controls[i]);
            const int found = list->findData(LanguageSetting(m_settings));
            // A stored code that matches no entry gives -1, and the first language is selected
            // instead.
            list->setCurrentIndex(found >= 0 ? found : row.defaultValue);
        } else {
            static_cast<QSpinBox*>(m_controls[i])
                ->setValue(m_settings.IntValue(row.key, row.defaultValue, row.lowest, row.highest));
        }
    }
    return true;
}

void CViewSettingsDlg::OnOK()
{
    bool written = true;
    for (std::size_t i = 0; i < Rows().size(); ++i) {
        const Row& row = Rows()[i];
        if (row.kind == Row::Kind::Language) {
            const QString code = static_cast<QComboBox*>(m_controls[i])->currentData().toString();
            // The call stands left of && so that an earlier failure cannot short-circuit it: later
            // rows are still stored, and one failure keeps the result false.
            written = StoreLanguageSetting(m_settings, code) && written;
            continue;
        }
        QVariant value;
        if (row.kind == Row::Kind::Switch)
            value = static_cast<QCheckBox*>(m_controls[i])->isChecked();
        else
            value = static_cast<QSpinBox*>(m_controls[i])->value();
        written = m_settings.SetValue(row.key, value) && written;
    }
    // The values hold for this run either way; the user learns they will not outlast it.
    if (!written)
        ShowMessageBox(this,
            WriteFailedText(m_settings.FileName(), std::make_error_code(std::errc::io_error)), MB_ICONHAND);
    EndDialog(IDOK);
}

} // namespace tovi
