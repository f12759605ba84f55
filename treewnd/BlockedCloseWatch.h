#pragma once

#include <functional>

#include <QAbstractNativeEventFilter>
#include <QObject>

class QWidget;

namespace tovi {

/// Catches a window manager's close request for one window while a modal window above it is
/// open. Qt drops such a request without a close event, so the tree window would miss it
/// while the viewer is still in its closing wait. While an editing dialog is open the request
/// brings the top modal window forward instead, so that nothing typed is lost; otherwise it goes
/// to onRequest. Both on the user-interface thread, after the current event. X11 only: on other
/// platforms it never fires, and requests for a window that is not blocked take Qt's own way.
class BlockedCloseWatch final : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    BlockedCloseWatch(QWidget& window, std::function<void()> onRequest);
    ~BlockedCloseWatch() override;

    BlockedCloseWatch(const BlockedCloseWatch&) = delete;
    BlockedCloseWatch& operator=(const BlockedCloseWatch&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    /// What a blocked close request does: brings an open editor's stack forward, or ends.
    void Answer();

signals:
    /// After each answered request; endsRun is false when an editor was brought forward.
    void Answered(bool endsRun);

private:
    bool IsBlocked() const;

    QWidget& m_window;
    std::function<void()> m_onRequest;
    quint32 m_nProtocolsAtom = 0;
    quint32 m_nDeleteAtom = 0;
};

} // namespace tovi
