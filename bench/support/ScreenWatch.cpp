/*
 * Measures from outside, over an X connection of its own, which pictures reach another process's
 * window. FindWindow locates the window and Watch starts damage reports for it; the thread in Run
 * collects these reports, marks the tiles they touch and has Look read each marked tile's middle
 * pixel, whose stamp tells whether a new picture is there. Tiles, counts and arrivals are shared
 * with the callers under m_mutex, and the getters return copies.
 */
#include "bench/support/ScreenWatch.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include "bench/meter/PictureStamp.h"

namespace tovi::bench {
namespace {

double SteadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Asks only for an atom that already exists, so a name the server does not know gives
// XCB_ATOM_NONE instead of being created. XCB replies are malloc'ed and belong to the caller,
// hence the free.
xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 1, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

} // namespace

ScreenWatch::ScreenWatch(const std::string& display)
{
    int screenNumber = 0;
    m_connection = xcb_connect(display.c_str(), &screenNumber);
    // xcb_connect returns an object even on failure, and that has to be disconnected too. The null
    // pointer left behind is what FindWindow and Grab test for.
    if (xcb_connection_has_error(m_connection)) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    // The display string may name a screen, as in ":1.1"; its root is reached by stepping that
    // many screens forward.
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    m_root = screens.data->root;
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(m_connection, &xcb_damage_id);
    if (!damage || !damage->present)
        return;
    // The extension wants the version negotiated before any other request of it; the answer itself
    // is not needed.
    std::free(xcb_damage_query_version_reply(m_connection,
        xcb_damage_query_version(m_connection, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION), nullptr));
    // The server assigns extension event numbers at run time, so the code is a base plus an
    // offset. It must be set before the thread starts, which compares events with it.
    m_damageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;
    m_thread = std::thread([this] { Run(); });
}

ScreenWatch::~ScreenWatch()
{
    // The thread uses the connection, so it is joined before the disconnect. Its poll wakes at
    // least every 50 ms to see m_stop.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_connection)
        xcb_disconnect(m_connection);
}

// Looks at the root's direct children every 50 ms until one that is viewable carries the pid; of
// several the largest wins, which passes over small helper windows. The tree is searched at least
// once, even with a timeout of 0.
std::optional<ScreenWatch::Window> ScreenWatch::FindWindow(pid_t pid, int timeoutMs)
{
    if (!m_connection)
        return std::nullopt;
    const xcb_atom_t pidAtom = Atom(m_connection, "_NET_WM_PID");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
        std::optional<Window> best;
        xcb_query_tree_reply_t* tree
            = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr);
        if (tree) {
            const xcb_window_t* children = xcb_query_tree_children(tree);
            for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
                xcb_get_property_reply_t* property = xcb_get_property_reply(m_connection,
                    xcb_get_property(m_connection, 0, children[i], pidAtom, XCB_ATOM_CARDINAL, 0, 1),
                    nullptr);
                // A window without the property gives a length of 0, so the value is read only
                // when all its 4 bytes are there.
                const bool ours = property && xcb_get_property_value_length(property) == 4
                    && *static_cast<const std::uint32_t*>(xcb_get_property_value(property))
                        == static_cast<std::uint32_t>(pid);
                std::free(property);
                if (!ours)
                    continue;
                xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
                    m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr);
                const bool mapped = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
                std::free(attributes);
                xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(
                    m_connection, xcb_get_geometry(m_connection, children[i]), nullptr);
                if (mapped && geometry) {
                    // Geometry is relative to the parent, here the root, so these are screen
                    // coordinates.
                    const QRect rect(geometry->x, geometry->y, geometry->width, geometry->height);
                    if (!best
                        || rect.width() * rect.height() > best->geometry.width() * best->geometry.height())
                        best = Window{children[i], rect};
                }
                std::free(geometry);
            }
            std::free(tree);
        }
        if (best)
            return best;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

// Returns a null image when there is no connection, rect is empty, the server refuses the request
// or the depth is not 24.
QImage ScreenWatch::Grab(const QRect& rect)
{
    if (!m_connection || rect.isEmpty())
        return {};
    xcb_get_image_reply_t* reply = xcb_get_image_reply(m_connection,
        xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, static_cast<std::int16_t>(rect.x()),
            static_cast<std::int16_t>(rect.y()), static_cast<std::uint16_t>(rect.width()),
            static_cast<std::uint16_t>(rect.height()), ~0u),
        nullptr);
    if (!reply)
        return {};
    QImage image(rect.size(), QImage::Format_RGB32);
    const int length = xcb_get_image_data_length(reply);
    if (reply->depth == 24 && length >= rect.width() * rect.height() * 4) {
        const std::uint8_t* data = xcb_get_image_data(reply);
        // The row length comes from the reply, as the server may pad rows: 20000 bytes for 50 rows
        // make 400 bytes a row.
        const int stride = length / rect.height();
        for (int y = 0; y < rect.height(); ++y)
            std::memcpy(image.scanLine(y), data + y * stride, static_cast<std::size_t>(rect.width()) * 4);
    } else {
        image = QImage();
    }
    std::free(reply);
    return image;
}

// Tiles are in screen coordinates, like the window's geometry. The origin is taken once, so the
// window has to stay where it is while it is watched.
void ScreenWatch::Watch(const Window& window, const std::vector<QRect>& tiles)
{
    // Takes the mutex itself, so it has to come before the lock below.
    StopWatching();
    std::lock_guard lock(m_mutex);
    m_tiles = tiles;
    // -1 equals no stamp, so the first stamped picture seen in a tile counts as shown.
    m_stamps.assign(tiles.size(), -1);
    m_shown.assign(tiles.size(), 0);
    m_puts.assign(tiles.size(), 0);
    m_arrivals.clear();
    m_origin = window.geometry.topLeft();
    m_damage = xcb_generate_id(m_connection);
    // Raw rectangles report every drawing operation without the damage having to be subtracted in
    // between, which is what m_puts counts.
    xcb_damage_create(m_connection, m_damage, window.id, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    // XCB buffers requests; without the flush the server might not hear of this one while the
    // thread just waits for events.
    xcb_flush(m_connection);
}

// Ends the reports and empties the tile list, but leaves counts and arrivals readable until the
// next Watch.
void ScreenWatch::StopWatching()
{
    std::lock_guard lock(m_mutex);
    if (m_damage != 0) {
        xcb_damage_destroy(m_connection, m_damage);
        xcb_flush(m_connection);
        m_damage = 0;
    }
    m_tiles.clear();
}

std::vector<std::uint64_t> ScreenWatch::Shown() const
{
    std::lock_guard lock(m_mutex);
    return m_shown;
}

std::vector<std::uint64_t> ScreenWatch::Puts() const
{
    std::lock_guard lock(m_mutex);
    return m_puts;
}

std::vector<ScreenWatch::Arrival> ScreenWatch::Arrivals() const
{
    std::lock_guard lock(m_mutex);
    return m_arrivals;
}

void ScreenWatch::Run()
{
    pollfd fd{xcb_get_file_descriptor(m_connection), POLLIN, 0};
    while (!m_stop) {
        if (::poll(&fd, 1, 50) <= 0)
            continue;
        // Everything drawn since the last look is taken together: one look per tile touched.
        std::vector<bool> touched;
        {
            std::lock_guard lock(m_mutex);
            touched.assign(m_tiles.size(), false);
        }
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            // The top bit only marks events sent by another client and is masked off.
            if ((event->response_type & 0x7f) == m_damageEvent) {
                const auto* notify = reinterpret_cast<const xcb_damage_notify_event_t*>(event);
                // Damage areas are relative to the window and are moved to screen coordinates to
                // compare with the tiles.
                const QRect area
                    = QRect(notify->area.x, notify->area.y, notify->area.width, notify->area.height)
                          .translated(m_origin);
                std::lock_guard lock(m_mutex);
                // Reports of an earlier Watch may still be queued; their id differs.
                if (notify->damage == m_damage) {
                    // The tile list can change between the two locks, so both sizes bound the
                    // index. Three reports on one tile add 3 to m_puts but cause one look, so at
                    // most one shown picture.
                    for (std::size_t i = 0; i < m_tiles.size() && i < touched.size(); ++i) {
                        if (area.intersects(m_tiles[i])) {
                            touched[i] = true;
                            ++m_puts[i];
                        }
                    }
                }
            }
            std::free(event);
        }
        Look(std::move(touched));
        if (xcb_connection_has_error(m_connection))
            return;
    }
}

// Sends all pixel requests first and collects the replies afterwards, so many tiles wait for about
// one round trip instead of one each. The mutex is not held meanwhile, so callers of the getters
// do not wait for the server.
void ScreenWatch::Look(std::vector<bool> touched)
{
    std::vector<QRect> tiles;
    {
        std::lock_guard lock(m_mutex);
        tiles = m_tiles;
    }
    std::vector<std::pair<std::size_t, xcb_get_image_cookie_t>> asked;
    for (std::size_t i = 0; i < touched.size() && i < tiles.size(); ++i) {
        if (!touched[i])
            continue;
        const QPoint middle = tiles[i].center();
        asked.emplace_back(i,
            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root,
                static_cast<std::int16_t>(middle.x()), static_cast<std::int16_t>(middle.y()), 1, 1, ~0u));
    }
    for (const auto& [tile, cookie] : asked) {
        xcb_get_image_reply_t* reply = xcb_get_image_reply(m_connection, cookie, nullptr);
        if (!reply)
            continue;
        // Taken once the pixel is here, so the time includes the way back from the server.
        const double now = SteadySeconds();
        int stamp = -1;
        if (xcb_get_image_data_length(reply) >= 4) {
            const std::uint8_t* p = xcb_get_image_data(reply);
            // The pixel's bytes come as blue, green, red.
            stamp = StampOf(qRgb(p[2], p[1], p[0]));
        }
        std::free(reply);
        std::lock_guard lock(m_mutex);
        // The tile list may have shrunk since the request. A pixel outside every stamp's block is
        // ignored and an unchanged stamp is the same picture drawn again: the looks 0, 0, -1, 1
        // count two pictures.
        if (tile >= m_stamps.size() || stamp < 0 || stamp == m_stamps[tile])
            continue;
        m_stamps[tile] = stamp;
        ++m_shown[tile];
        m_arrivals.push_back({tile, stamp, now});
    }
}

} // namespace tovi::bench
