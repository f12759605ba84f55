/*
 * Asks for a group's name and whether it goes to the root. The caller sets the members before the
 * run and reads them after IDOK; OK closes the dialog only with a name that is neither empty nor
 * among the existing ones.
 */
#include "dialogs/CGroupDlg.h"

#include <QCheckBox>
#include <QCoreApplication>

#include "dialogs/CLimitedEdit.h"
#include "dialogs/CSoftKeyBar.h"
#include "dialogs/DataExchange.h"
#include "dialogs/DuplicateCheck.h"
#include "platform/ui/MessageBox.h"
#include "res/StringTable.h"

namespace tovi {

// The controls are made in member order, name before check box, which sets the tab order. Place
// can be used here because the base is already constructed.
CGroupDlg::CGroupDlg(QWidget* parent)
    : CDialogFrame(parent, kDlgGroup, QSize(152, 51), kMenuBarOkCancel)
    , m_pNameEdit(Place(new CLimitedEdit, kCtlName, QRect(67, 22, 82, 12), Stretch::Width))
    , m_pRootCheck(Place(new QCheckBox(QCoreApplication::translate("CGroupDlg", "Добавить группу в корень")),
          kCtlAddToRoot, QRect(3, 37, 146, 10), Stretch::Width))
{
    setObjectName(QStringLiteral("CGroupDlg"));
    AddTitle(QCoreApplication::translate("CGroupDlg", "Добавить группу камер"));
    AddLabel(QCoreApplication::translate("CGroupDlg", "Название группы"), QRect(3, 22, 61, 12),
        Qt::AlignLeft | Qt::AlignVCenter);
}

CGroupDlg::~CGroupDlg() = default;

void CGroupDlg::DoDataExchange(DataExchange& dx)
{
    ExchangeText(dx, *m_pNameEdit, m_strName, kNameMax);
    ExchangeCheck(dx, *m_pRootCheck, m_nAddToRoot);
}

void CGroupDlg::OnOK()
{
    if (!UpdateData(true))
        return;
    if (m_strName.isEmpty()) {
        ShowMessageById(this, str::NoGroupName, MB_OK);
        return;
    }
    if (RefuseIfTaken(*this, m_existingNames, m_strName, str::NameNotUnique, *m_pNameEdit))
        return;
    // The fields were read above, so this closes directly instead of through the base OnOK, which
    // would read them again.
    EndDialog(IDOK);
}

} // namespace tovi
