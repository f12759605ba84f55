#pragma once

#include <filesystem>

#include <QString>

#include "dialogs/CDialogFrame.h"

class QTreeWidget;

namespace tovi {

/// Width of each picker column: half the list's right edge less 3 pixels, truncated. The right
/// edge is taken in the dialog's coordinates, where a full-screen dialog starts at 0.
int TemplateColumnWidth(int listRight);

/// The template picker (template 173): camera models with their JPEG paths from the template
/// file. "Ок" hands back the path of the row at the selection mark, or an empty path.
class CTemplateDlg final : public CDialogFrame {
    Q_OBJECT
public:
    /// folder: the program folder holding the template file.
    CTemplateDlg(QWidget* parent, std::filesystem::path folder);
    ~CTemplateDlg() override;

    /// After IDOK: the chosen path, empty when no row was chosen.
    const QString& ChosenPath() const { return m_strChosenPath; }
    /// After IDOK: whether a row was chosen (its path may itself be empty).
    bool HasChoice() const { return m_bChosen; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class CTemplateDlgProbe; // the read-only views of tests

    void FillList();

    const std::filesystem::path m_folder;
    QTreeWidget* m_pList;
    QString m_strChosenPath;
    int m_nSelectionMark = -1;
    bool m_bChosen = false;
    bool m_bKeyMovesMark = false;
};

} // namespace tovi
