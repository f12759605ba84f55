#pragma once

#include <QString>

#include "dialogs/CDialogFrame.h"

namespace tovi {

class CLimitedEdit;

/// The small prompt for one password (template 145, caption "Пароль"). It only collects the text;
/// comparing or storing it is the caller's business. It keeps its template size from the start.
class CPasswordDlg final : public CDialogFrame {
    Q_OBJECT
public:
    static constexpr int kPasswordMax = 16;

    explicit CPasswordDlg(QWidget* parent = nullptr);
    ~CPasswordDlg() override;

    /// The password as typed, after IDOK; possibly empty.
    const QString& Password() const { return m_strPassword; }

protected:
    void DoDataExchange(DataExchange& dx) override;

private:
    CLimitedEdit* m_pPasswordEdit;
    QString m_strPassword;
};

} // namespace tovi
