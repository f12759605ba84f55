#include "dialogs/CPasswordDlg.h"

#include <QCoreApplication>
#include <QLabel>

#include "dialogs/CLimitedEdit.h"
#include "dialogs/CSoftKeyBar.h"
#include "dialogs/Contrast.h"
#include "dialogs/DataExchange.h"

namespace tovi {

CPasswordDlg::CPasswordDlg(QWidget* parent)
    : CDialogFrame(parent, kDlgPassword, QSize(116, 33), kMenuBarOkCancel)
    , m_pPasswordEdit(Place(new CLimitedEdit, kCtlPassword, QRect(3, 15, 110, 14)))
{
    setObjectName(QStringLiteral("CPasswordDlg"));
    setWindowTitle(QCoreApplication::translate("CPasswordDlg", "Пароль"));
    // Both callers want it small over their window; marking it here keeps them from forgetting.
    SetKeepTemplateSize(true);
    m_pPasswordEdit->setEchoMode(QLineEdit::Password);
    QLabel* prompt = AddLabel(QCoreApplication::translate("CPasswordDlg", "Введите пароль пользователя"),
        QRect(3, 3, 110, 10), Qt::AlignCenter);
    prompt->setEnabled(false);
    // Grey, as a disabled label, but dark enough to read.
    KeepDisabledTextLegible(*prompt);
}

CPasswordDlg::~CPasswordDlg()
{
    // The typed password leaves no copy behind in the edit's memory.
    m_pPasswordEdit->clear();
}

void CPasswordDlg::DoDataExchange(DataExchange& dx)
{
    ExchangeText(dx, *m_pPasswordEdit, m_strPassword, kPasswordMax);
}

} // namespace tovi
