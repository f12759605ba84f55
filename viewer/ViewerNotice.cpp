#include "viewer/ViewerNotice.h"

#include <algorithm>

#include <QTimer>

#include "res/Numbers.h"

namespace tovi {

ViewerNotice::ViewerNotice(QWidget* parent)
    : QLabel(parent)
    , m_pTimer(new QTimer(this))
{
    setObjectName(QString::number(kCtlViewerNotice));
    // Its own background, so the text reads over any picture.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    setMargin(4);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    hide();
    m_pTimer->setSingleShot(true);
    m_pTimer->setInterval(kShownMs);
    connect(m_pTimer, &QTimer::timeout, this, &ViewerNotice::Clear);
}

void ViewerNotice::ShowFor(const QString& text)
{
    m_bSteady = false;
    ShowText(text);
    m_pTimer->start();
}

void ViewerNotice::ShowSteady(const QString& text)
{
    m_pTimer->stop();
    m_bSteady = true;
    ShowText(text);
}

void ViewerNotice::Clear()
{
    m_pTimer->stop();
    clear();
    hide();
}

void ViewerNotice::Place(const QRect& area)
{
    m_rcArea = area;
    if (isVisible())
        ShowText(text());
}

void ViewerNotice::ShowText(const QString& text)
{
    setText(text);
    const int h = sizeHint().height();
    // Below the top tiles' status marks, which must stay in sight.
    const int w = m_bSteady ? std::min(sizeHint().width(), m_rcArea.width()) : m_rcArea.width();
    setGeometry(m_rcArea.right() + 1 - w, m_rcArea.top() + kBelowMarks, w, h);
    show();
    raise();
}

} // namespace tovi
