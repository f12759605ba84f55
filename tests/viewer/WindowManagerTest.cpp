// The real program under a real window manager: tovi on Xvfb with openbox, opened on an MJPEG
// stream from a loopback server. The manager's own placing at the opening, taking the
// maximized state away, a resize and maximizing again all change the window's geometry; none
// may open the stream again, and the picture fills the tile at its new size.
#include "tests/support/WindowManager.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

#include <QColor>
#include <QSize>

#include <gtest/gtest.h>

#include "store/CameraRecord.h"
#include "store/CameraTable.h"
#include "store/StoreFiles.h"
#include "tests/support/SpawnLogged.h"
#include "tests/support/TestCameraServer.h"
#include "tests/support/TestPaths.h"
#include "tests/support/XvfbServer.h"
#include "tests/support/store/TempDir.h"
#include "tests/viewer/ViewerFixture.h"

namespace tovi::test {
namespace {

const QColor kRed(220, 30, 30);

/// Another client of the X server, as a pager or a user's click on the title bar is: it finds
/// the viewer's window and asks the window manager to change it.
class XClient final {
public:
    explicit XClient(const std::string& display)
        : m_connection(xcb_connect(display.c_str(), nullptr))
    {
        if (xcb_connection_has_error(m_connection) == 0)
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~XClient() { xcb_disconnect(m_connection); }
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool Connected() const { return m_root != 0; }

    /// The managed window whose title starts with prefix, or 0.
    xcb_window_t WindowTitled(const std::string& prefix)
    {
        for (const xcb_window_t window :
            Property<xcb_window_t>(m_root, "_NET_CLIENT_LIST", XCB_ATOM_WINDOW)) {
            const std::vector<char> name = Property<char>(window, "_NET_WM_NAME", Atom("UTF8_STRING"));
            if (std::string(name.begin(), name.end()).starts_with(prefix))
                return window;
        }
        return 0;
    }

    /// _NET_WM_STATE for both maximized states, the way pagers and title bars ask for it.
    void SetMaximized(xcb_window_t window, bool maximized)
    {
        xcb_client_message_event_t event;
        std::memset(&event, 0, sizeof event);
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = Atom("_NET_WM_STATE");
        event.data.data32[0] = maximized ? 1 : 0; // add, remove
        event.data.data32[1] = Atom("_NET_WM_STATE_MAXIMIZED_VERT");
        event.data.data32[2] = Atom("_NET_WM_STATE_MAXIMIZED_HORZ");
        event.data.data32[3] = 1; // from an application
        xcb_send_event(m_connection, 0, m_root,
            XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            reinterpret_cast<const char*>(&event));
        xcb_flush(m_connection);
    }

    void Resize(xcb_window_t window, int width, int height)
    {
        const std::uint32_t values[]
            = {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
        xcb_configure_window(
            m_connection, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
        xcb_flush(m_connection);
    }

    QSize Size(xcb_window_t window)
    {
        xcb_get_geometry_reply_t* reply
            = xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        const QSize size = reply ? QSize(reply->width, reply->height) : QSize();
        std::free(reply);
        return size;
    }

    /// One pixel of the window as the server holds it (24-bit depth: B, G, R, unused).
    QColor Pixel(xcb_window_t window, int x, int y)
    {
        xcb_get_image_reply_t* reply = xcb_get_image_reply(m_connection,
            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, static_cast<std::int16_t>(x),
                static_cast<std::int16_t>(y), 1, 1, ~0u),
            nullptr);
        QColor colour;
        if (reply && xcb_get_image_data_length(reply) >= 3) {
            const std::uint8_t* data = xcb_get_image_data(reply);
            colour = QColor(data[2], data[1], data[0]);
        }
        std::free(reply);
        return colour;
    }

private:
    xcb_atom_t Atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(m_connection,
            xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : 0;
        std::free(reply);
        return atom;
    }
    template <typename T>
    std::vector<T> Property(xcb_window_t window, const char* name, xcb_atom_t type)
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, Atom(name), type, 0, 4096), nullptr);
        std::vector<T> values;
        if (reply) {
            const auto* data = static_cast<const T*>(xcb_get_property_value(reply));
            values.assign(data, data + xcb_get_property_value_length(reply) / static_cast<int>(sizeof(T)));
        }
        std::free(reply);
        return values;
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
};

/// Waits without an event loop (nothing of this process's own is on the X server).
bool WaitUntilTrue(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

/// A child process ended with SIGTERM by the destructor.
struct Child {
    pid_t pid = -1;
    ~Child()
    {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            WaitOrKill(pid, std::chrono::seconds(20));
        }
    }
};

TEST(WindowManagerTest, MaximizeAndResizeNeverReopenTheStream)
{
    ASSERT_TRUE(XvfbServer::Available()) << "scripts/setup installs xvfb";
    ASSERT_TRUE(test::WindowManager::Available()) << "scripts/setup installs openbox";
    TestCameraServer server;
    server.Serve("/s.mjpg",
        ScriptedAnswer::Stream({FlatJpeg(kRed)}, StreamDeviation::Standard, std::chrono::milliseconds(40)));

    // The built program in a folder of its own, its store holding the one camera.
    TempDir top;
    const std::filesystem::path folder = top / "program";
    std::filesystem::create_directory(folder);
    std::filesystem::copy_file(BinDir() / "tovi", folder / "tovi");
    CameraTable table;
    table.Append(CameraRecord::Camera(
        u"S", QString::fromStdString(server.Address()).toStdU16String(), u"s.mjpg", u"", u""));
    ASSERT_FALSE(WriteCameraFile(folder / CameraFileName, table));
    WriteBytes(folder / OutlineFileName, {'S', 0, 0x0D, 0, 0x0A, 0});
    const std::filesystem::path runtime = top / "runtime";
    std::filesystem::create_directory(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);

    XvfbServer x(1024, 768);
    ASSERT_TRUE(x.Running());
    XClient client(x.Display());
    ASSERT_TRUE(client.Connected());
    test::WindowManager manager(x.Display(), (top / "openbox.log").string());
    ASSERT_TRUE(manager.Running()) << "openbox did not take the screen";

    std::vector<std::string> env = x.Environment();
    env.push_back("XDG_RUNTIME_DIR=" + runtime.string());
    const std::string tovi = (folder / "tovi").string();
    Child program{SpawnLogged(tovi, {tovi, "--camera", "S"}, env, (top / "tovi.log").string())};
    ASSERT_GT(program.pid, 0);
    ASSERT_TRUE(server.WaitForRequests(1, std::chrono::seconds(30)));
    xcb_window_t viewer = 0;
    ASSERT_TRUE(WaitUntilTrue(
        [&] { return (viewer = client.WindowTitled("Tovi+ \u2014 S")) != 0; }, std::chrono::seconds(20)));
    const auto showsThePicture = [&] {
        const QSize size = client.Size(viewer);
        // The middle of the drawing area: the bottom bar is far below it.
        return SameColour(client.Pixel(viewer, size.width() / 2, size.height() / 2 - 20), kRed);
    };
    ASSERT_TRUE(WaitUntilTrue(showsThePicture, std::chrono::seconds(20)));
    // The opening under a manager: the window asked for the whole screen and was given less.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const QSize opened = client.Size(viewer);

    client.SetMaximized(viewer, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    client.Resize(viewer, 500, 360);
    EXPECT_TRUE(
        WaitUntilTrue([&] { return client.Size(viewer) == QSize(500, 360); }, std::chrono::seconds(10)));
    EXPECT_TRUE(WaitUntilTrue(showsThePicture, std::chrono::seconds(10))) << "at the smaller size";
    client.SetMaximized(viewer, true);
    EXPECT_TRUE(WaitUntilTrue([&] { return client.Size(viewer).width() > 500; }, std::chrono::seconds(10)));
    EXPECT_TRUE(WaitUntilTrue(showsThePicture, std::chrono::seconds(10))) << "maximized again";
    std::this_thread::sleep_for(std::chrono::seconds(2));

    EXPECT_EQ(server.ConnectionCount(), 1) << "opened " << opened.width() << "x" << opened.height();
    EXPECT_EQ(server.RequestCount(), 1u) << "the stream was never opened again";
}

} // namespace
} // namespace tovi::test
