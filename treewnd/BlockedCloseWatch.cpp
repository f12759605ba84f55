/*
 * Filters the raw X11 events of the application for a close request sent to one window while
 * another modal window blocks it. The constructor looks up the two atoms that mark such a request
 * and installs the filter; each event then passes a row of tests, and a match is taken out of Qt's
 * hands and answered later from the event loop. The answer looks at the open windows afresh and
 * either calls the given function or raises the top modal window.
 */
#include "treewnd/BlockedCloseWatch.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QWidget>
#include <QWindow>

#include "dialogs/CCameraDlg.h"
#include "dialogs/CGroupDlg.h"
#include "dialogs/CPasswordDlg.h"
#include "dialogs/CSettingsDlg.h"

namespace tovi {

namespace {

// The zero asks the server to create the atom if it does not exist yet. The call waits for the
// reply, which belongs to the caller and is freed here; no reply gives XCB_ATOM_NONE.
xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name)
{
    const auto length = static_cast<std::uint16_t>(std::strlen(name));
    xcb_intern_atom_reply_t* reply
        = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, length, name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

} // namespace

BlockedCloseWatch::BlockedCloseWatch(QWidget& window, std::function<void()> onRequest)
    : QObject(&window)
    , m_window(window)
    , m_onRequest(std::move(onRequest))
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    // Without an X11 connection no filter is installed and the object stays idle.
    if (!connection)
        return;
    m_nProtocolsAtom = InternAtom(connection, "WM_PROTOCOLS");
    m_nDeleteAtom = InternAtom(connection, "WM_DELETE_WINDOW");
    if (m_nProtocolsAtom != XCB_ATOM_NONE && m_nDeleteAtom != XCB_ATOM_NONE)
        QCoreApplication::instance()->installNativeEventFilter(this);
}

BlockedCloseWatch::~BlockedCloseWatch()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

bool BlockedCloseWatch::IsBlocked() const
{
    // The watched window may itself be the modal one, and then nothing blocks it.
    const QWindow* modal = QGuiApplication::modalWindow();
    return modal && modal != m_window.windowHandle();
}

bool BlockedCloseWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by another client, as a window manager's request is, so it
    // is masked off before the type is compared.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    // internalWinId only reads the id, where winId would create a native window as a side effect.
    if (client->format != 32 || client->type != m_nProtocolsAtom || client->data.data32[0] != m_nDeleteAtom
        || m_window.internalWinId() == 0
        || client->window != static_cast<xcb_window_t>(m_window.internalWinId()) || !IsBlocked())
        return false;
    // Not from inside the platform's event handling: ending closes windows.
    QMetaObject::invokeMethod(this, &BlockedCloseWatch::Answer, Qt::QueuedConnection);
    return true;
}

void BlockedCloseWatch::Answer()
{
    // Looked up now and not in the filter, since a dialog may have opened or closed while the call
    // was queued. A visible CDialogFrame counts as an open editor.
    const QWidgetList windows = QApplication::topLevelWidgets();
    const bool editing = std::any_of(windows.begin(), windows.end(), [](const QWidget* window) {
        return window->isVisible() && qobject_cast<const CDialogFrame*>(window);
    });
    if (!editing) {
        m_onRequest();
        emit Answered(true);
        return;
    }
    // The top one may be a box the editor asked, or the template picker above the camera editor.
    if (QWidget* top = QApplication::activeModalWidget()) {
        top->raise();
        top->activateWindow();
    }
    emit Answered(false);
}

} // namespace tovi
