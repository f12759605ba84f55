/*
 * Reads the state of an X display over xcb: the pixels of a screen, its top-level windows and
 * whether a window manager has announced itself. Each of these queries opens its own connection
 * and closes it on return, so nothing is carried from one call to the next. Inside a query,
 * requests are made one at a time and each waits for its reply; a null reply means the request
 * failed, for instance because the window has just gone. Key presses go through xdotool instead,
 * and the remaining helpers work on the 0xRRGGBB pixels that a grab delivers.
 */
#include "tests/support/XDisplay.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <xcb/xcb.h>

#include "tests/support/SpawnLogged.h"

namespace tovi::test {
namespace {

// xcb_connect returns an object even when connecting fails, so Ok() asks it for an error and the
// destructor disconnects in either case.
struct Connection {
    xcb_connection_t* c = nullptr;
    int screenOfDisplay = 0;
    explicit Connection(const std::string& display)
        : c(xcb_connect(display.c_str(), &screenOfDisplay))
    {
    }
    ~Connection() { xcb_disconnect(c); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    bool Ok() const { return c && xcb_connection_has_error(c) == 0; }
};

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// xcb allocates replies with malloc and leaves them to the caller, hence free as the deleter; a
// null reply is held without calling it.
template <typename Reply>
ReplyPtr<Reply> Owned(Reply* reply)
{
    return ReplyPtr<Reply>(reply, &std::free);
}

// The result points into the connection's setup data, so it must not outlive the connection. A
// number past the last screen, or a negative one, gives null.
const xcb_screen_t* ScreenOf(const Connection& connection, int number)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection.c));
    for (int i = 0; it.rem > 0; xcb_screen_next(&it), ++i) {
        if (i == number)
            return it.data;
    }
    return nullptr;
}

xcb_atom_t Atom(const Connection& connection, const char* name)
{
    // The 1 is only_if_exists: a name that no client has interned yields XCB_ATOM_NONE instead of
    // creating the atom.
    const auto reply = Owned(xcb_intern_atom_reply(connection.c,
        xcb_intern_atom(connection.c, 1, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

std::string TextProperty(const Connection& connection, xcb_window_t window, xcb_atom_t property)
{
    if (property == XCB_ATOM_NONE)
        return {};
    // The length counts 32-bit units, so at most 4096 bytes of a text are read. A property that is
    // not set comes back with format 0 and ends as an empty string.
    const auto reply = Owned(xcb_get_property_reply(connection.c,
        xcb_get_property(connection.c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr));
    if (!reply || reply->format != 8)
        return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
        static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

// The server lists children from the bottom of the stack to the top, and that order is kept.
std::vector<xcb_window_t> Children(const Connection& connection, xcb_window_t window)
{
    const auto tree
        = Owned(xcb_query_tree_reply(connection.c, xcb_query_tree(connection.c, window), nullptr));
    if (!tree)
        return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    return std::vector<xcb_window_t>(children, children + xcb_query_tree_children_length(tree.get()));
}

bool Viewable(const Connection& connection, xcb_window_t window)
{
    const auto attributes = Owned(xcb_get_window_attributes_reply(
        connection.c, xcb_get_window_attributes(connection.c, window), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

// The client inside a window manager's frame: the first descendant with WM_STATE.
xcb_window_t ClientOf(const Connection& connection, xcb_window_t frame, xcb_atom_t wmState, int depth = 0)
{
    // Only the type matters here: it is None when the property is not set. The window itself is
    // tested before its children, so a top-level window that carries WM_STATE is its own client.
    const auto state = Owned(xcb_get_property_reply(connection.c,
        xcb_get_property(connection.c, 0, frame, wmState, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr));
    if (state && state->type != XCB_ATOM_NONE)
        return frame;
    // Bounds the recursion: windows down to four levels below the frame are tested, none deeper.
    if (depth > 3)
        return XCB_WINDOW_NONE;
    for (const xcb_window_t child : Children(connection, frame)) {
        if (const xcb_window_t client = ClientOf(connection, child, wmState, depth + 1))
            return client;
    }
    return XCB_WINDOW_NONE;
}

} // namespace

std::optional<ScreenPixels> GrabScreen(const std::string& display, int screen)
{
    const Connection connection(display);
    if (!connection.Ok())
        return std::nullopt;
    const xcb_screen_t* root = ScreenOf(connection, screen);
    // Only depth 24 is accepted, because the loop below unpacks four bytes per pixel.
    if (!root || root->root_depth != 24)
        return std::nullopt;
    ScreenPixels out;
    out.width = root->width_in_pixels;
    out.height = root->height_in_pixels;
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
    // In bands: one request's reply must stay under the server's request size.
    constexpr int kBand = 64;
    for (int top = 0; top < out.height; top += kBand) {
        // The last band may be shorter: a height of 600 gives nine bands of 64 rows and one of 24.
        const int rows = std::min(kBand, out.height - top);
        const auto image = Owned(xcb_get_image_reply(connection.c,
            xcb_get_image(connection.c, XCB_IMAGE_FORMAT_Z_PIXMAP, root->root, 0,
                static_cast<std::int16_t>(top), static_cast<std::uint16_t>(out.width),
                static_cast<std::uint16_t>(rows), ~0u),
            nullptr));
        // A reply shorter than the band would let the loop read past its end, so the whole grab
        // fails. A full band 1024 pixels wide needs 1024 * 64 * 4 = 262144 bytes.
        if (!image || xcb_get_image_data_length(image.get()) < out.width * rows * 4)
            return std::nullopt;
        const std::uint8_t* data = xcb_get_image_data(image.get());
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < out.width; ++x) {
                // The bytes are taken as blue, green, red and one unused: 10 20 30 00 in hex
                // becomes 0x302010.
                const std::uint8_t* p = data + (static_cast<std::size_t>(y) * out.width + x) * 4;
                out.pixels[static_cast<std::size_t>(top + y) * out.width + x]
                    = (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
            }
        }
    }
    return out;
}

std::vector<WindowBox> TopLevelWindows(const std::string& display, int screen)
{
    const Connection connection(display);
    std::vector<WindowBox> out;
    // An unreachable server gives the same empty list as a screen without viewable windows.
    if (!connection.Ok())
        return out;
    const xcb_screen_t* root = ScreenOf(connection, screen);
    if (!root)
        return out;
    const xcb_atom_t wmState = Atom(connection, "WM_STATE");
    const xcb_atom_t netName = Atom(connection, "_NET_WM_NAME");
    for (const xcb_window_t top : Children(connection, root->root)) {
        if (!Viewable(connection, top))
            continue;
        const auto geometry
            = Owned(xcb_get_geometry_reply(connection.c, xcb_get_geometry(connection.c, top), nullptr));
        // A window can be destroyed between the listing and this request; it is then left out.
        if (!geometry)
            continue;
        // The parent is the root, so these are root coordinates already. They stand for a window
        // in which no client is found, and its name stays empty.
        WindowBox box{top, geometry->x, geometry->y, geometry->width, geometry->height, {}};
        // The client's place on the root, whatever frame it sits in.
        const xcb_window_t client = ClientOf(connection, top, wmState);
        if (client != XCB_WINDOW_NONE) {
            box.id = client;
            const auto inner = Owned(
                xcb_get_geometry_reply(connection.c, xcb_get_geometry(connection.c, client), nullptr));
            // The client's own geometry is relative to its parent, so its origin is translated to
            // the root: at (1, 20) in a borderless frame at (100, 50) it lands on (101, 70). If
            // either reply is missing, the box keeps the frame's rectangle with the client's id.
            const auto place = Owned(xcb_translate_coordinates_reply(
                connection.c, xcb_translate_coordinates(connection.c, client, root->root, 0, 0), nullptr));
            if (inner && place) {
                box.x = place->dst_x;
                box.y = place->dst_y;
                box.width = inner->width;
                box.height = inner->height;
            }
            box.name = TextProperty(connection, client, netName);
            if (box.name.empty())
                box.name = TextProperty(connection, client, XCB_ATOM_WM_NAME);
        }
        out.push_back(box);
    }
    return out;
}

bool HasWindowManager(const std::string& display)
{
    const Connection connection(display);
    if (!connection.Ok())
        return false;
    const xcb_screen_t* root = ScreenOf(connection, connection.screenOfDisplay);
    const xcb_atom_t check = Atom(connection, "_NET_SUPPORTING_WM_CHECK");
    // If the atom was never interned, no client can have set the property.
    if (!root || check == XCB_ATOM_NONE)
        return false;
    const auto reply = Owned(xcb_get_property_reply(
        connection.c, xcb_get_property(connection.c, 0, root->root, check, XCB_ATOM_WINDOW, 0, 1), nullptr));
    // The property must hold one window id, which is 4 bytes; one that is not set, or of a type
    // other than WINDOW, has length 0 here.
    return reply && xcb_get_property_value_length(reply.get()) == 4;
}

bool PressKey(const std::string& display, const std::string& key)
{
    std::string output;
    return RunLogged("/usr/bin/xdotool", {"xdotool", "key", key}, {"DISPLAY=" + display}, output,
               std::chrono::seconds(10))
        == 0;
}

bool WritePpm(const ScreenPixels& screen, const std::string& file)
{
    std::ofstream out(file, std::ios::binary);
    // The maximum value 255 makes each channel one byte, which is what the loop writes.
    out << "P6\n" << screen.width << " " << screen.height << "\n255\n";
    for (const std::uint32_t pixel : screen.pixels) {
        const char rgb[3]{
            static_cast<char>(pixel >> 16), static_cast<char>(pixel >> 8), static_cast<char>(pixel)};
        out.write(rgb, 3);
    }
    // If the file could not be opened, the writes do nothing and the stream still reports the
    // failure here.
    return static_cast<bool>(out);
}

bool NearRgb(std::uint32_t a, std::uint32_t b, int tolerance)
{
    for (int shift : {0, 8, 16}) {
        // The channels are subtracted as signed ints so that a negative difference does not wrap.
        // 0x102030 and 0x122030 differ by 2 in red: near at tolerance 2, not at 1.
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance)
            return false;
    }
    return true;
}

} // namespace tovi::test
