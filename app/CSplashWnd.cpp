#include "app/CSplashWnd.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimerEvent>

#include "res/Pictures.h"

namespace tovi {

CSplashWnd* CSplashWnd::s_pSplash = nullptr;

CSplashWnd::CSplashWnd() = default;

CSplashWnd::~CSplashWnd()
{
    if (s_pSplash == this)
        s_pSplash = nullptr;
}

void CSplashWnd::ShowSplash(std::uint32_t bitmapId, std::uint32_t duration, QWidget* owner)
{
    if (s_pSplash)
        return;
    s_pSplash = new CSplashWnd;
    s_pSplash->m_nBitmapId = bitmapId;
    s_pSplash->m_nDuration = duration;
    if (!s_pSplash->CreateSplash(owner)) {
        delete s_pSplash;
        return;
    }
    s_pSplash->repaint();
}

bool CSplashWnd::CreateSplash(QWidget* owner)
{
    const QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    m_bitmap = Bitmap(static_cast<int>(m_nBitmapId), screen ? screen->devicePixelRatio() : 1.0);
    if (m_bitmap.isNull())
        return false;

    if (owner)
        setParent(owner);
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setObjectName(QString::number(kBitmapSplash));
    setCursor(Qt::ArrowCursor);
    const QSize size = m_bitmap.deviceIndependentSize().toSize();
    setFixedSize(size);

    QRect frame(QPoint(0, 0), size);
    if (owner)
        frame.moveCenter(owner->frameGeometry().center());
    else if (screen)
        frame.moveCenter(screen->geometry().center());
    move(frame.topLeft());

    show();
    m_nTimer = startTimer(static_cast<int>(m_nDuration), Qt::PreciseTimer);
    // The owner shows after the splash and raises itself; the splash must stay seen above it,
    // since it takes the first press.
    if (owner)
        owner->installEventFilter(this);
    return true;
}

bool CSplashWnd::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget()
        && (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate)) {
        // After the owner's own raise, which comes later in the same turn of the event loop.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (isVisible())
                    raise();
            },
            Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void CSplashWnd::HideSplash()
{
    if (m_nTimer != 0) {
        killTimer(m_nTimer);
        m_nTimer = 0;
    }
    hide();
    // The filter lets everything through from now on, even before the object is deleted.
    if (s_pSplash == this)
        s_pSplash = nullptr;
    if (QWidget* owner = parentWidget(); owner && owner->isVisible())
        owner->repaint();
    deleteLater();
}

void CSplashWnd::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_bitmap);
}

void CSplashWnd::timerEvent(QTimerEvent* /*event*/)
{
    // The first tick ends the splash, whatever timer it came from.
    HideSplash();
}

bool CSplashWnd::FilterInput(QEvent* event)
{
    if (!s_pSplash)
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Claim the key so that no shortcut fires; the key press that follows closes the splash.
        event->accept();
        return true;
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        s_pSplash->HideSplash();
        return true;
    default:
        return false;
    }
}

} // namespace tovi
