/*
 * Shows one line of text over the picture and hides it by timer or on request. Both show calls end
 * in ShowText, which lays the label out in the area last given to Place.
 */
#include "viewer/ViewerNotice.h"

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
    ShowText(text);
    // Starting a running timer restarts it, so a second notice gets its full 5000 ms.
    m_pTimer->start();
}

void ViewerNotice::ShowSteady(const QString& text)
{
    // A countdown left from an earlier ShowFor would otherwise clear this text.
    m_pTimer->stop();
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
    setGeometry(m_rcArea.left(), m_rcArea.top() + kBelowMarks, m_rcArea.width(), h);
    show();
    raise();
}

} // namespace tovi
