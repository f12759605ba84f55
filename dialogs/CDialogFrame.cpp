#include "dialogs/CDialogFrame.h"

#include <algorithm>

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>

#include "dialogs/CSoftKeyBar.h"
#include "dialogs/DataExchange.h"
#include "platform/ui/MessageBox.h"

namespace tovi {

CDialogFrame::CDialogFrame(QWidget* parent, int templateId, QSize templateSize, int menuBar)
    : QDialog(parent)
    , m_nTemplateId(templateId)
    , m_templateSize(templateSize)
    , m_units(fontMetrics())
    , m_nMenuBar(menuBar)
{
    // A desktop dialog: a title and a close button, no minimize, maximize or help button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

CDialogFrame::~CDialogFrame() = default;

int CDialogFrame::HeaderLineY() const
{
    if (!m_pTitle)
        return -1;
    // Just under the title, in the gap above the first row of controls.
    return m_pTitle->geometry().y() + m_pTitle->geometry().height() + m_units.Y(3);
}

void CDialogFrame::OnCommand(int command)
{
    if (command == IDOK)
        OnOK();
    else if (command == IDCANCEL)
        OnCancel();
}

void CDialogFrame::setVisible(bool visible)
{
    if (visible && !m_bInitialised) {
        m_bInitialised = true;
        Initialise();
    }
    QDialog::setVisible(visible);
}

void CDialogFrame::reject()
{
    // Escape and the window's close button act as "Отмена" / "Закрыть".
    OnCancel();
}

QLabel* CDialogFrame::AddTitle(const QString& text)
{
    m_pTitle = AddLabel(
        text, QRect(3, 4, m_templateSize.width() - 6, 8), Qt::AlignLeft | Qt::AlignVCenter, Stretch::Width);
    m_pTitle->setObjectName(QString::number(kCtlTitle));
    setWindowTitle(text);
    return m_pTitle;
}

QLabel* CDialogFrame::AddLabel(
    const QString& text, const QRect& units, Qt::Alignment alignment, Stretch stretch)
{
    auto* label = new QLabel(text, this);
    label->setAlignment(alignment);
    Arrange(label, units, stretch);
    return label;
}

void CDialogFrame::PlaceWidget(QWidget* control, int id, const QRect& units, Stretch stretch)
{
    control->setParent(this);
    control->setObjectName(QString::number(id));
    Arrange(control, units, stretch);
}

void CDialogFrame::Arrange(QWidget* control, const QRect& units, Stretch stretch)
{
    control->setGeometry(m_units.Map(units));
    if (stretch != Stretch::None)
        m_placements.push_back({control, units, stretch});
}

void CDialogFrame::LayOutControls()
{
    // The template's right margin stays; what the dialog has beyond the template's width goes
    // to the controls that stretch.
    const int extra = std::max(0, width() - m_units.X(m_templateSize.width()));
    for (const Placement& placed : m_placements) {
        if (!placed.control)
            continue;
        QRect rect = m_units.Map(placed.units);
        switch (placed.stretch) {
        case Stretch::None:
            break;
        case Stretch::Width:
            rect.setRight(rect.right() + extra);
            break;
        case Stretch::MoveRight:
            rect.translate(extra, 0);
            break;
        case Stretch::LeftHalf:
            rect.setRight(rect.right() + extra / 2);
            break;
        case Stretch::RightHalf:
            rect.setLeft(rect.left() + extra / 2);
            rect.setRight(rect.right() + extra);
            break;
        }
        placed.control->setGeometry(rect);
    }
}

bool CDialogFrame::OnInitDialog()
{
    UpdateData(false);
    SizeToArea();
    return true;
}

void CDialogFrame::DoDataExchange(DataExchange&)
{
}

bool CDialogFrame::UpdateData(bool save)
{
    DataExchange dx(*this, save);
    DoDataExchange(dx);
    return !dx.Failed();
}

void CDialogFrame::OnOK()
{
    if (UpdateData(true))
        EndDialog(IDOK);
}

void CDialogFrame::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialogFrame::paintEvent(QPaintEvent*)
{
    if (!m_pTitle)
        return;
    QPainter painter(this);
    painter.setPen(QPen(Qt::black, 1));
    const int y = HeaderLineY();
    painter.drawLine(-1, y, width(), y);
    if (!m_pBoldFont) {
        auto bold = std::make_unique<QFont>(m_pTitle->font());
        bold->setWeight(QFont::Bold);
        m_pBoldFont = std::move(bold);
        m_pTitle->setFont(*m_pBoldFont);
    }
}

void CDialogFrame::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    LayOutControls();
    PlaceBar();
}

void CDialogFrame::Initialise()
{
    CreateBar();
    if (OnInitDialog())
        FocusFirstControl();
}

void CDialogFrame::SizeToArea()
{
    const QRect area = CallerArea();
    // What the controls need: the template's rows and the soft keys, at least as wide as the keys.
    QSize client = m_units.Map(m_templateSize) + QSize(0, m_pBar->sizeHint().height());
    client.setWidth(std::max(client.width(), m_pBar->sizeHint().width()));
    if (m_bKeepTemplateSize) {
        setFixedSize(client);
    } else {
        setMinimumSize(client);
        // As wide as the caller, so the fields have room for their longest texts; as tall as the
        // rows need, unless the dialog shows a page that takes the caller's whole height.
        client = client.expandedTo(QSize(area.width(), m_bFillCallerHeight ? area.height() : 0));
    }
    QRect placed(QPoint(0, 0), client);
    placed.moveCenter(area.center());
    // The client area, not the window frame, is centred over the caller.
    setGeometry(placed);
    // A hidden dialog gets its resize event only when shown; the initialisation that follows
    // reads the controls' final geometry (the picker's column widths).
    LayOutControls();
    PlaceBar();
}

QRect CDialogFrame::CallerArea() const
{
    if (m_rcCover.isValid())
        return m_rcCover;
    if (parentWidget())
        return parentWidget()->window()->geometry();
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 480, 640);
}

void CDialogFrame::CreateBar()
{
    // Made once the dialog's own controls exist, so that its keys follow them in the tab order,
    // as the desktop's dialog buttons follow the fields.
    m_pBar = new CSoftKeyBar(m_nMenuBar, this);
    connect(m_pBar, &CSoftKeyBar::Command, this, &CDialogFrame::OnCommand);
    // The bar itself is no control of the template; only its keys take the focus.
    m_pBar->setFocusPolicy(Qt::NoFocus);
    PlaceBar();
}

void CDialogFrame::PlaceBar()
{
    if (!m_pBar)
        return;
    const int barHeight = m_pBar->sizeHint().height();
    m_pBar->setGeometry(0, height() - barHeight, width(), barHeight);
}

void CDialogFrame::FocusFirstControl()
{
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && !w->isHidden()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

} // namespace tovi
