#pragma once

#include <string>
#include <vector>

#include <QString>

#include "dialogs/CDialogFrame.h"

class QCheckBox;

namespace tovi {

class CLimitedEdit;

/// The group editor (template 152): a group's name and, when adding, whether the group goes to
/// the top level of the tree.
class CGroupDlg final : public CDialogFrame {
    Q_OBJECT
public:
    static constexpr int kNameMax = 21;

    explicit CGroupDlg(QWidget* parent = nullptr);
    ~CGroupDlg() override;

    /// Names a new group may not take (adding: every record's name). Empty when editing.
    void SetExistingNames(std::vector<std::u16string> names) { m_existingNames = std::move(names); }
    void SetName(const QString& name) { m_strName = name; }
    void SetAddToRoot(int addToRoot) { m_nAddToRoot = addToRoot; }

    const QString& Name() const { return m_strName; }
    /// 0 (clear) or 1 (checked).
    int AddToRoot() const { return m_nAddToRoot; }

protected:
    void DoDataExchange(DataExchange& dx) override;
    void OnOK() override;

private:
    CLimitedEdit* m_pNameEdit;
    QCheckBox* m_pRootCheck;
    std::vector<std::u16string> m_existingNames;
    QString m_strName;
    int m_nAddToRoot = 0;
};

} // namespace tovi
