#pragma once

#include <memory>
#include <vector>

#include <QDialog>
#include <QPointer>
#include <QRect>
#include <QSize>

#include "dialogs/DialogUnits.h"
#include "res/Numbers.h"

class QFont;
class QLabel;

namespace tovi {

class CSoftKeyBar;
class DataExchange;

/// How a control follows a full-screen dialog that is wider than its template: the extra width
/// goes to the control (Width), to its left (MoveRight), or is shared between two controls side
/// by side (LeftHalf, RightHalf). Rows and heights stay as the template has them.
enum class Stretch { None, Width, MoveRight, LeftHalf, RightHalf };

/// The frame every framed dialog stands on: controls placed by template position in dialog units,
/// an optional bold title (static kCtlTitle) with the header line under it, and the soft-key bar
/// along the bottom. A full-screen dialog opens centred over the caller's window, as wide as it
/// and as tall as its rows need (never smaller than its controls need, resizable); one that
/// keeps its template size shows small and fixed, centred over it. Only a close button.
///
/// Subclasses build their controls in template order (which is the tab order), bind fields in
/// DoDataExchange, and run their checks in OnOK.
class CDialogFrame : public QDialog {
    Q_OBJECT
public:
    /// templateSize in dialog units; menuBar 160 or 161.
    CDialogFrame(QWidget* parent, int templateId, QSize templateSize, int menuBar);
    ~CDialogFrame() override;

    /// Marks the dialog as keeping its template size; call before the run.
    void SetKeepTemplateSize(bool keep) { m_bKeepTemplateSize = keep; }

    /// A dialog that shows a page (help) takes the caller's height too; call before the run.
    void SetFillCallerHeight(bool fill) { m_bFillCallerHeight = fill; }

    /// The screen area a full-screen dialog opens over (the caller's window geometry). Without it
    /// the parent's window, and without a parent the screen's available area.
    void SetCoverArea(const QRect& area) { m_rcCover = area; }

    int TemplateId() const { return m_nTemplateId; }

    /// Sends a command as a key would: IDOK runs OnOK, IDCANCEL runs OnCancel.
    void OnCommand(int command);

    void setVisible(bool visible) override;
    void reject() override;

protected:
    /// Adds the title static (kCtlTitle) at x 3, y 4, template width less 6, height 8; the dialog then
    /// has a header line and a bold title.
    QLabel* AddTitle(const QString& text);
    QLabel* AddLabel(
        const QString& text, const QRect& units, Qt::Alignment alignment, Stretch stretch = Stretch::None);
    /// Names the control by its id, places it by template position and parents it to the dialog.
    template <class T>
    T* Place(T* control, int id, const QRect& units, Stretch stretch = Stretch::None)
    {
        PlaceWidget(control, id, units, stretch);
        return control;
    }

    /// Runs once, before the dialog first shows: data exchange (loading), then the frame's sizing.
    /// Returns true to put the focus on the first control that takes it.
    virtual bool OnInitDialog();
    virtual void DoDataExchange(DataExchange& dx);
    /// Data exchange in one direction; false when saving was refused.
    bool UpdateData(bool save);
    /// Default: read the fields and close with IDOK.
    virtual void OnOK();
    /// Default: close with IDCANCEL, nothing read.
    virtual void OnCancel();
    void EndDialog(int result) { QDialog::done(result); }

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class CDialogFrameProbe; // the read-only views of tests

    /// Client y of the header line, or -1 for a dialog without one.
    int HeaderLineY() const;
    struct Placement {
        QPointer<QWidget> control;
        QRect units;
        Stretch stretch;
    };

    void PlaceWidget(QWidget* control, int id, const QRect& units, Stretch stretch);
    void Arrange(QWidget* control, const QRect& units, Stretch stretch);
    void LayOutControls();
    void Initialise();
    void SizeToArea();
    QRect CallerArea() const;
    void CreateBar();
    void PlaceBar();
    void FocusFirstControl();

    int m_nTemplateId;
    QSize m_templateSize;
    DialogUnits m_units;
    int m_nMenuBar;
    CSoftKeyBar* m_pBar = nullptr;
    QLabel* m_pTitle = nullptr;
    std::unique_ptr<QFont> m_pBoldFont;
    bool m_bKeepTemplateSize = false;
    bool m_bFillCallerHeight = false;
    bool m_bInitialised = false;
    QRect m_rcCover;
    std::vector<Placement> m_placements;
};

} // namespace tovi
