#include "dialogs/CDialogFrame.h"

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>

#include "dialogs/CSoftKeyBar.h"
#include "dialogs/DataExchange.h"
#include "platform/MessageBox.h"

namespace tovi {

CDialogFrame::CDialogFrame(QWidget* parent, int templateId, QSize templateSize, int menuBar)
    : QDialog(parent)
    , m_nTemplateId(templateId)
    , m_templateSize(templateSize)
    , m_units(fontMetrics())
    , m_pBar(new CSoftKeyBar(menuBar, this))
{
    connect(m_pBar, &CSoftKeyBar::Command, this, &CDialogFrame::OnCommand);
    // The bar is no control of the template: it takes no focus and stays out of the tab order.
    m_pBar->setFocusPolicy(Qt::NoFocus);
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
    m_pTitle = AddLabel(text, QRect(3, 4, m_templateSize.width() - 6, 8), Qt::AlignLeft | Qt::AlignVCenter);
    m_pTitle->setObjectName(QString::number(kTitleStaticId));
    setWindowTitle(text);
    return m_pTitle;
}

QLabel* CDialogFrame::AddLabel(const QString& text, const QRect& units, Qt::Alignment alignment)
{
    auto* label = new QLabel(text, this);
    label->setAlignment(alignment);
    label->setGeometry(m_units.Map(units));
    return label;
}

void CDialogFrame::PlaceWidget(QWidget* control, int id, const QRect& units)
{
    control->setParent(this);
    control->setObjectName(QString::number(id));
    control->setGeometry(m_units.Map(units));
}

bool CDialogFrame::OnInitDialog()
{
    UpdateData(false);
    SizeToArea();
    return true;
}

void CDialogFrame::DoDataExchange(DataExchange&) {}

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
        ++m_nBoldFontsMade;
        m_pTitle->setFont(*m_pBoldFont);
    }
}

void CDialogFrame::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const int barHeight = m_pBar->sizeHint().height();
    m_pBar->setGeometry(0, height() - barHeight, width(), barHeight);
}

void CDialogFrame::Initialise()
{
    if (OnInitDialog())
        FocusFirstControl();
}

void CDialogFrame::SizeToArea()
{
    const QRect area = CallerArea();
    if (!m_bKeepTemplateSize) {
        setGeometry(area);
        return;
    }
    const QSize client = m_units.Map(m_templateSize) + QSize(0, m_pBar->sizeHint().height());
    setFixedSize(client);
    QRect placed(QPoint(0, 0), client);
    placed.moveCenter(area.center());
    // The client area, not the window frame, is centred, as the full-screen ones cover it.
    setGeometry(placed);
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
