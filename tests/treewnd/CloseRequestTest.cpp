// A window manager's close request (WM_DELETE_WINDOW from another X client) to the tree window
// ends the run, whenever it comes around a viewer session: while the viewer is still closing,
// right after it has gone, and later. Run on a real X server, where Qt's own handling of the
// request is what is tested.
#include <cstdlib>
#include <cstring>
#include <string>
#include <xcb/xcb.h>

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include "dialogs/CCameraDlg.h"
#include "platform/image/DrawingSurface.h"
#include "tests/support/CToviDlgProbe.h"
#include "tests/support/CViewerDlgProbe.h"
#include "tests/support/ChildHalf.h"
#include "tests/support/XvfbServer.h"
#include "tests/treewnd/TreeWindowFixture.h"
#include "treewnd/BlockedCloseWatch.h"
#include "viewer/CViewerDlg.h"

namespace tovi::test {
namespace {

// Sends WM_DELETE_WINDOW messages over a second X connection to windows of the same process and
// checks what the tree window does with them. The CloseRequest tests each start an Xvfb server and
// hand its environment to RunChildHalf, which runs one CloseOnX test. There a timer plays the user
// from inside the event loop of DoModal: it waits until a window is exposed and then sends the
// request. Another timer, started along with the request to the tree window, ends the run by force
// after 10 seconds.
constexpr int kWaitMs = 1000;

/// Another X client, as a window manager is: it asks a window to close the ICCCM way.
class CloseRequester final {
public:
    // The null display name makes xcb read DISPLAY, the server the test's own windows use.
    // xcb_connect returns an object even on failure, which is why Connected() has to be asked.
    CloseRequester()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        m_protocols = Atom("WM_PROTOCOLS");
        m_delete = Atom("WM_DELETE_WINDOW");
    }
    ~CloseRequester() { xcb_disconnect(m_connection); }
    // A copy would disconnect the same connection a second time.
    CloseRequester(const CloseRequester&) = delete;
    CloseRequester& operator=(const CloseRequester&) = delete;

    bool Connected() const { return xcb_connection_has_error(m_connection) == 0 && m_delete != 0; }

    void RequestClose(QWidget& window)
    {
        // The event goes out as a fixed block of 32 bytes, so the data words not set below must be
        // zero, not stack contents.
        xcb_client_message_event_t event;
        std::memset(&event, 0, sizeof event);
        event.response_type = XCB_CLIENT_MESSAGE;
        // Format 32 tells the server and the receiver to treat the data as 32-bit words.
        event.format = 32;
        event.window = static_cast<xcb_window_t>(window.winId());
        event.type = m_protocols;
        event.data.data32[0] = m_delete;
        event.data.data32[1] = XCB_CURRENT_TIME;
        // With an empty event mask the X server delivers the event to the client that created the
        // window, here Qt's own connection in this process.
        xcb_send_event(
            m_connection, 0, event.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        // xcb only queues requests; without the flush the message could stay in the buffer while
        // the test waits for its effect.
        xcb_flush(m_connection);
    }

private:
    xcb_atom_t Atom(const char* name)
    {
        // Asking for the reply waits for a round trip to the server. The 0 lets the server create
        // the atom if no client has used the name yet.
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(m_connection,
            xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        // A failed request leaves the atom 0, which Connected() reports as not usable for the
        // delete atom.
        const xcb_atom_t atom = reply ? reply->atom : 0;
        // xcb allocates replies with malloc and leaves them to the caller; free accepts the null
        // of a failed request.
        std::free(reply);
        return atom;
    }

    xcb_connection_t* m_connection;
    xcb_atom_t m_protocols = 0;
    xcb_atom_t m_delete = 0;
};

class CloseOnX : public LoopbackCameraTest {
protected:
    enum class From { ViewerCloseRequest, ViewerGone };

    // Opens the camera, asks the viewer to close once its picture has come, and then asks the
    // tree window to close delayMs after from. Returns whether that one request ended the run.
    bool EndsTheRun(From from, int delayMs)
    {
        TreeWindowEnvironment env = Env();
        env.viewer.stopWaitMs = kWaitMs;
        CToviDlg window(env);
        CloseRequester requester;
        EXPECT_TRUE(requester.Connected());
        // The pointer turns null when the viewer is deleted, so the timer below can still ask
        // about it afterwards.
        QPointer<CViewerDlg> viewer;
        bool viewerAsked = false;
        bool treeAsked = false;
        // DoModal returns in either case; this flag tells an end caused by the request from one
        // forced by the timer.
        bool forced = false;
        QTimer forcedEnd;
        forcedEnd.setSingleShot(true);
        forcedEnd.setInterval(10 * kWaitMs);
        QObject::connect(&forcedEnd, &QTimer::timeout, &window, [&] {
            forced = true;
            window.RequestEnd();
        });
        auto askTree = [&] {
            // The inner lambda outlives the call of askTree, but what it refers to are locals of
            // EndsTheRun, which stay alive while DoModal runs.
            QTimer::singleShot(delayMs, &window, [&] {
                treeAsked = true;
                requester.RequestClose(window);
                // The 10 seconds count from the request, so the time taken to open the viewer is
                // not part of them.
                forcedEnd.start();
            });
        };

        OpenCameraSoon(window);
        QTimer user;
        user.setInterval(10);
        QObject::connect(&user, &QTimer::timeout, [&] {
            if (!viewerAsked) {
                auto* open = qobject_cast<CViewerDlg*>(QApplication::activeModalWidget());
                // The viewer counts as showing its camera once the server has had a request, the
                // dialog is no longer waiting and its native window is exposed. Until then the
                // next tick tries again.
                if (!open || m_server.RequestCount() == 0 || CViewerDlgProbe::IsWaiting(*open)
                    || !open->windowHandle() || !open->windowHandle()->isExposed())
                    return;
                viewer = open;
                viewerAsked = true;
                requester.RequestClose(*open);
                if (from == From::ViewerCloseRequest)
                    askTree();
                return;
            }
            if (from == From::ViewerGone && !treeAsked && (!viewer || !viewer->isVisible())) {
                // treeAsked is set only after delayMs, so with a delay of 1000 the 10 ms ticks
                // would otherwise line up about a hundred requests, and the test is about a single
                // one.
                user.stop();
                askTree();
            }
        });
        user.start();

        window.DoModal();
        EXPECT_TRUE(viewerAsked) << "the viewer never showed its camera";
        EXPECT_TRUE(treeAsked);
        EXPECT_TRUE(CToviDlgProbe::HasWritten(window));
        return treeAsked && !forced;
    }
};

// The second half of the test below, inside its own X server (the request needs the xcb platform).
TEST_F(CloseOnX, TheFirstRequestToTheTreeWindowEndsTheRun)
{
    TOVI_CHILD_HALF();
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // These delays, 0, 200 and 500 ms, stay below the stopWaitMs of 1000 that EndsTheRun sets.
    for (const int delayMs : {0, 200, kWaitMs / 2}) {
        SCOPED_TRACE(delayMs);
        EXPECT_TRUE(EndsTheRun(From::ViewerCloseRequest, delayMs)) << "asked while the viewer closes";
    }
    for (const int delayMs : {0, 50, 200, 1000}) {
        SCOPED_TRACE(delayMs);
        EXPECT_TRUE(EndsTheRun(From::ViewerGone, delayMs)) << "asked after the viewer has gone";
    }
}

// Run by the test below inside its own X server.
TEST_F(CloseOnX, ARequestWhileAnEditorIsOpenBringsItForwardAndLosesNothing)
{
    TOVI_CHILD_HALF();
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    CToviDlg window(Env());
    CloseRequester requester;
    ASSERT_TRUE(requester.Connected());
    auto* watch = window.findChild<BlockedCloseWatch*>();
    ASSERT_NE(watch, nullptr);
    std::vector<bool> answers;
    QPointer<CCameraDlg> editor;
    bool typedKept = false;
    QObject::connect(watch, &BlockedCloseWatch::Answered, &window, [&](bool endsRun) {
        answers.push_back(endsRun);
        // Read before the handler types anything itself, so it shows the state the request left
        // behind. The null test comes first because the editor may be gone.
        typedKept = editor && editor->isVisible()
            && FindControl<QLineEdit>(*editor, kCtlName)->text() == QStringLiteral("Новая");
        // Filling in the rest and pressing OK lets the editor's modal loop end, and leaves a
        // record to look for later.
        if (editor) {
            Type(*editor, kCtlAddress, QStringLiteral("10.0.0.9:8080"));
            Type(*editor, kCtlJpegPath, QStringLiteral("snap.jpg"));
            PressOk(*editor);
        }
        // Queued, not called here: the handler runs inside the delivery of the close request, with
        // the editor just confirmed, and both should unwind before the exit command runs.
        QTimer::singleShot(0, &window, [&] { window.RunCommand(kCmdExit); });
    });
    QTimer forcedEnd;
    forcedEnd.setSingleShot(true);
    QObject::connect(&forcedEnd, &QTimer::timeout, &window, [&] { window.RequestEnd(); });
    // DoModal blocks, so the command is queued now and runs once the event loop turns.
    QTimer::singleShot(0, &window, [&] { window.RunCommand(kCmdAddCamera); });
    QTimer user;
    user.setInterval(10);
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* open = qobject_cast<CCameraDlg*>(QApplication::activeModalWidget());
        if (!open || !open->windowHandle() || !open->windowHandle()->isExposed())
            return;
        // Stopped before the request goes out; a second tick would send another one and add
        // another answer.
        user.stop();
        editor = open;
        Type(*open, kCtlName, QStringLiteral("Новая"));
        requester.RequestClose(window);
        forcedEnd.start(10 * kWaitMs);
    });
    user.start();

    window.DoModal();
    // Exactly one answer, and it is false: a repeated request would make the list longer and fail
    // as well.
    EXPECT_EQ(answers, (std::vector<bool>{false})) << "the request kept the run";
    EXPECT_TRUE(typedKept) << "the editor and what was typed in it stayed";
    EXPECT_EQ(CToviDlgProbe::Cameras(window).FindFirst(u"Новая"), 2)
        << "added after the two records of the fixture";
    // Read back from disk after the run, since the table in memory alone would not show that the
    // new camera was saved.
    CameraTable saved;
    ReadCameraFile(dir / CameraFileName, saved);
    EXPECT_GE(saved.FindFirst(u"Новая"), 0);
}

TEST(CloseRequest, LeavesAnOpenEditorAndWhatWasTypedInIt)
{
    ASSERT_TRUE(XvfbServer::Available()) << "scripts/setup installs xvfb";
    XvfbServer server;
    ASSERT_TRUE(server.Running());
    std::string output;
    // The string has to match the suite and test name above, so renaming that test means changing
    // it here too.
    EXPECT_TRUE(RunChildHalf(
        "CloseOnX.ARequestWhileAnEditorIsOpenBringsItForwardAndLosesNothing", server.Environment(), output))
        << output;
}

TEST(CloseRequest, ReachesTheTreeWindowAroundAViewerSession)
{
    ASSERT_TRUE(XvfbServer::Available()) << "scripts/setup installs xvfb";
    XvfbServer server;
    ASSERT_TRUE(server.Running());
    std::string output;
    EXPECT_TRUE(
        RunChildHalf("CloseOnX.TheFirstRequestToTheTreeWindowEndsTheRun", server.Environment(), output))
        << output;
}

} // namespace
} // namespace tovi::test
