/*
 * Edits a working copy of the settings record. The caller hands in the record, the file path and
 * the camera names before initialisation, which fills the three sorted lists and shows the stored
 * values. A tap on the password box changes the working copy at once, through a nested prompt,
 * while the cameras are read from the lists only on "Ок". That step writes the whole record and
 * closes the dialog only if the write succeeds.
 */
#include "dialogs/CSettingsDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>

#include "dialogs/CPasswordDlg.h"
#include "dialogs/CSoftKeyBar.h"
#include "dialogs/SortedList.h"
#include "platform/system/Utf16Text.h"
#include "platform/ui/ErrorText.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalRun.h"
#include "platform/ui/StringTable.h"
#include "store/StoreFiles.h"

namespace tovi {

namespace {

QComboBox* MakeList()
{
    auto* list = new QComboBox;
    list->setEditable(false);
    return list;
}

QStringList Entries(const QComboBox& list)
{
    QStringList entries;
    for (int i = 0; i < list.count(); ++i)
        entries.push_back(list.itemText(i));
    return entries;
}

// The list keeps its entries sorted whatever order they come in; the first `pinned` stay first.
int AddSorted(QComboBox& list, const QString& entry, qsizetype pinned = 0)
{
    // The position is worked out against the entries as they stand now, so a list should be filled
    // through this function alone to stay in order.
    const int position = static_cast<int>(SortedInsertPosition(Entries(list), entry, pinned));
    list.insertItem(position, entry);
    return position;
}

std::u16string Selected(const QComboBox& list)
{
    return list.currentText().toStdU16String();
}

} // namespace

const QString& CSettingsDlg::NoCamera()
{
    // The text is translated again on each call into the same string, so a caller that keeps the
    // reference sees it change after a later call in another language.
    static QString text;
    text = QCoreApplication::translate("CSettingsDlg", "<нет>"); // in the language in use
    return text;
}

CSettingsDlg::CSettingsDlg(QWidget* parent)
    : CDialogFrame(parent, kDlgSettings, QSize(138, 99), kMenuBarOkCancel)
    , m_pPasswordCheck(
          Place(new QCheckBox(QCoreApplication::translate("CSettingsDlg", "Использовать пароль на вход")),
              kCtlUsePassword, QRect(3, 33, 118, 10), Stretch::Width))
    , m_pTopLeftList(Place(MakeList(), kCtlTopLeftCamera, QRect(3, 69, 63, 12), Stretch::LeftHalf))
    , m_pTopRightList(Place(MakeList(), kCtlTopRightCamera, QRect(72, 69, 63, 12), Stretch::RightHalf))
    , m_pBottomList(Place(MakeList(), kCtlBottomCamera, QRect(3, 85, 132, 12), Stretch::Width))
{
    setObjectName(QStringLiteral("CSettingsDlg"));
    AddLabel(QCoreApplication::translate("CSettingsDlg", "Укажите камеры из списков"), QRect(3, 58, 129, 8),
        Qt::AlignCenter, Stretch::Width);
    AddTitle(QCoreApplication::translate("CSettingsDlg", "Настройки"));
    AddLabel(QCoreApplication::translate("CSettingsDlg", "Безопасность"), QRect(3, 22, 54, 8),
        Qt::AlignLeft | Qt::AlignVCenter);
    AddLabel(QCoreApplication::translate("CSettingsDlg", "Схема камер 2+1"), QRect(3, 48, 66, 8),
        Qt::AlignLeft | Qt::AlignVCenter);
    connect(m_pPasswordCheck, &QCheckBox::clicked, this, &CSettingsDlg::OnPasswordSwitch);
}

CSettingsDlg::~CSettingsDlg() = default;

bool CSettingsDlg::OnInitDialog()
{
    CDialogFrame::OnInitDialog();
    // A stored 2 shows as the undetermined state and stays 2 unless the user taps the box.
    const std::int32_t use = m_settings.UsePassword();
    // A value other than 1 or 2 shows as unchecked, yet the record keeps it until a tap. Setting
    // the state from code emits no clicked signal, so no password prompt opens here.
    m_pPasswordCheck->setTristate(use == 2);
    m_pPasswordCheck->setCheckState(use == 1 ? Qt::Checked : use == 2 ? Qt::PartiallyChecked : Qt::Unchecked);

    QComboBox* lists[] = {m_pTopLeftList, m_pTopRightList, m_pBottomList};
    for (QComboBox* list : lists)
        list->setCurrentIndex(AddSorted(*list, NoCamera()));
    // "<нет>" heads every list, above names that begin with punctuation or digits; an entry
    // added before the selected one would leave the selection on "<нет>" anyway.
    for (const QString& name : m_cameraNames) {
        for (QComboBox* list : lists)
            AddSorted(*list, name, 1);
    }
    SelectSaved(*m_pTopLeftList, m_settings.TopLeftCamera());
    SelectSaved(*m_pTopRightList, m_settings.TopRightCamera());
    SelectSaved(*m_pBottomList, m_settings.BottomCamera());
    return true;
}

void CSettingsDlg::SelectSaved(QComboBox& list, const std::u16string& saved)
{
    // Without a match the selection stays on the "<нет>" set earlier, and "Ок" then stores that
    // text.
    const qsizetype found = FindPrefixFromSecond(Entries(list), ToQString(saved));
    if (found >= 0)
        list.setCurrentIndex(static_cast<int>(found));
}

// Runs after the box has already moved to its next state. From a stored 2 that next state is
// checked, so the first tap there asks for a password. The setChecked calls below emit no clicked
// signal and cannot re-enter this method.
void CSettingsDlg::OnPasswordSwitch()
{
    // A stored undetermined state turns into a plain two-state box at the first tap.
    const bool checked = m_pPasswordCheck->checkState() != Qt::Unchecked;
    m_pPasswordCheck->setTristate(false);
    m_pPasswordCheck->setChecked(checked);
    if (checked) {
        CPasswordDlg prompt(this);
        prompt.SetKeepTemplateSize(true);
        if (RunModal(prompt) == IDOK) {
            m_settings.SetUsePassword(1);
            m_settings.SetPassword(prompt.Password().toStdU16String());
            return;
        }
        // A cancelled prompt falls through to the switch-off path: the record ends with 0 and an
        // empty password, just as after unticking the box.
        m_pPasswordCheck->setChecked(false);
    }
    m_settings.SetUsePassword(0);
    m_settings.SetPassword(u"");
}

void CSettingsDlg::OnOK()
{
    m_settings.SetTopLeftCamera(Selected(*m_pTopLeftList));
    m_settings.SetTopRightCamera(Selected(*m_pTopRightList));
    m_settings.SetBottomCamera(Selected(*m_pBottomList));
    // On failure the dialog stays open with the working copy already updated, so the user can try
    // again or cancel.
    if (const std::error_code error = WriteSettingsFile(m_settingsFile, m_settings)) {
        const QString file = ToQString(m_settingsFile.u16string());
        ShowMessageBox(this, WriteFailedText(file, error), MB_ICONHAND);
        return;
    }
    EndDialog(IDOK);
}

} // namespace tovi
