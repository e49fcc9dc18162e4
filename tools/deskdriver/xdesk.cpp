/*
 * Drives and observes an X desktop over an xcb connection: it reads window properties, geometry
 * and pixels with blocking requests, and keeps counts from the events that arrive. Queries go to
 * the server and return an empty value when a window has vanished. Events take one path: drain or
 * blockFor fetches them, handle sorts them into counters, sets and maps, and waitUntil repeats
 * this until a condition over that state or over fresh queries holds. A window's configure and key
 * counts start when watch selects its events, so configures and keyPresses call watch first. The
 * methods share this state without locks, so one thread must do the calling.
 */
#include "xdesk.h"

#include <poll.h>

#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <memory>

namespace deskdriver {

namespace {

// xcb hands out replies in malloc'ed memory that the caller must release with free. A null reply
// is fine here, as unique_ptr then skips its deleter.
template<typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template<typename T>
Reply<T> reply(T *value)
{
    return Reply<T>(value, &std::free);
}

// Structure events feed the configure counts and tell of reparenting and destruction; key presses
// feed the key counts. Property and focus changes are not counted, but their arrival wakes
// blockFor, so that waitUntil looks at its condition again at once.
constexpr uint32_t kWatchedEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE
                                    | XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_KEY_PRESS;

// Pings carry this in their time field, with a serial number in the low bits, so that answers to
// other programs' pings (the window manager's) are never taken for ours.
constexpr uint32_t kPingMark = 0x4f520000;

// An absent pattern accepts any text, while a malformed one accepts none. The match is unanchored:
// "term" is found in "xterm", so an exact match needs ^ and $ in the pattern.
bool searchIn(const std::optional<std::string> &pattern, const std::string &text)
{
    if (!pattern)
        return true;
    const QRegularExpression expression(QString::fromStdString(*pattern));
    return expression.isValid() && expression.match(QString::fromStdString(text)).hasMatch();
}

} // namespace

// The connection is borrowed and must outlive this object. The first screen the server lists is
// the one used for the root and its size.
XDesk::XDesk(xcb_connection_t *connection)
    : m_connection(connection)
{
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    m_root = screen->root;
    m_screenWidth = screen->width_in_pixels;
    m_screenHeight = screen->height_in_pixels;
    // Structure: where Qt sends its answers to pings.
    const uint32_t rootEvents[] = {XCB_EVENT_MASK_STRUCTURE_NOTIFY
                                   | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY
                                   | XCB_EVENT_MASK_PROPERTY_CHANGE};
    // Substructure events report windows created directly under the root, from which createdSize
    // gets its answers. Property events on the root wake a wait when the window manager updates
    // its lists or the active window.
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, rootEvents);

    // An input-output window, though it is never shown: sway's window manager grants a configure
    // request with a border width in it, which the server refuses for an input-only window: no
    // answer would ever come.
    m_syncWindow = xcb_generate_id(m_connection);
    const uint32_t syncEvents[] = {XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    // Placed off the screen and never mapped. It is not override-redirect, so a running window
    // manager gets its resize requests, which is what managerSync relies on.
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_syncWindow, m_root, -10, -10, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      syncEvents);

    // The cursor shown changes as the pointer enters a frame's grips: told, so that a wait for it
    // blocks on the server's news.
    const xcb_query_extension_reply_t *fixes = xcb_get_extension_data(m_connection, &xcb_xfixes_id);
    if (fixes && fixes->present) {
        // A client must say which version it speaks before XFixes answers it.
        reply(xcb_xfixes_query_version_reply(
            m_connection, xcb_xfixes_query_version(m_connection, 4, 0), nullptr));
        // Extension events are numbered from a base the server picks at run time. The cursor
        // methods take a zero base to mean that there is no XFixes.
        m_fixesEvent = fixes->first_event;
        xcb_xfixes_select_cursor_input(m_connection, m_root,
                                       XCB_XFIXES_CURSOR_NOTIFY_MASK_DISPLAY_CURSOR);
    }
    // The requests without a reply may still sit in xcb's buffer; until they are sent, the server
    // reports no events for them.
    xcb_flush(m_connection);
}

// The connection stays open for its owner, so the sync window has to be destroyed explicitly, and
// flushed, rather than left to a disconnect.
XDesk::~XDesk()
{
    xcb_destroy_window(m_connection, m_syncWindow);
    xcb_flush(m_connection);
}

Rect XDesk::screen() const
{
    return {0, 0, m_screenWidth, m_screenHeight};
}

// Asks the server once per name. An atom keeps its number as long as the server runs, so the cache
// needs no expiry. A name the server does not know yet is created (the 0 is "only if exists"), and
// a failed request is remembered as XCB_ATOM_NONE.
xcb_atom_t XDesk::atom(const std::string &name)
{
    if (auto found = m_atoms.find(name); found != m_atoms.end())
        return found->second;
    auto answer = reply(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, uint16_t(name.size()), name.data()),
        nullptr));
    const xcb_atom_t value = answer ? answer->atom : xcb_atom_t(XCB_ATOM_NONE);
    m_atoms[name] = value;
    return value;
}

// The reverse of atom, with a cache of its own; an atom that has no name gives an empty string,
// which is cached as well.
std::string XDesk::atomName(xcb_atom_t value)
{
    if (auto found = m_names.find(value); found != m_names.end())
        return found->second;
    auto answer = reply(
        xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, value), nullptr));
    std::string name;
    if (answer)
        name.assign(xcb_get_atom_name_name(answer.get()),
                    xcb_get_atom_name_name_length(answer.get()));
    m_names[value] = name;
    return name;
}

// Selects events on a window once; later calls return at the set insertion. The root is left out
// because selecting events replaces this client's whole mask on a window: the root would lose the
// substructure events the constructor asked for.
void XDesk::watch(xcb_window_t window)
{
    if (window == m_root || !m_watched.insert(window).second)
        return;
    xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &kWatchedEvents);
    // The frame around it: moving the frame moves the window on the screen.
    if (const auto top = toplevel(window); top && *top != window)
        xcb_change_window_attributes(m_connection, *top, XCB_CW_EVENT_MASK, &kWatchedEvents);
    xcb_flush(m_connection);
}

// Reads a property of 8-bit items. The length of 4096 counts 32-bit units, so at most 16384 bytes
// come back. The value may hold NUL bytes, which the explicit length preserves; wmClass depends on
// that.
std::optional<std::string> XDesk::stringProperty(xcb_window_t window, xcb_atom_t property,
                                                 xcb_atom_t type)
{
    auto answer = reply(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, property, type, 0, 4096), nullptr));
    if (!answer || answer->type == XCB_ATOM_NONE || answer->format != 8)
        return std::nullopt;
    return std::string(static_cast<const char *>(xcb_get_property_value(answer.get())),
                       xcb_get_property_value_length(answer.get()));
}

// The UTF-8 title wins over the legacy one, even if it is set but empty. A window with neither
// gives an empty string.
std::string XDesk::caption(xcb_window_t window)
{
    if (auto name = stringProperty(window, atom("_NET_WM_NAME"), atom("UTF8_STRING")))
        return *name;
    return stringProperty(window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY).value_or(std::string());
}

// The property holds two NUL-terminated strings in a row. For "xterm\0XTerm\0" (12 bytes) the
// instance is the 5 characters before the first NUL, and the class starts at 6. If nothing follows
// the first string, the class is empty.
std::optional<std::pair<std::string, std::string>> XDesk::wmClass(xcb_window_t window)
{
    const auto value = stringProperty(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    if (!value)
        return std::nullopt;
    const std::string instance(value->c_str());
    const std::size_t second = instance.size() + 1;
    const std::string className =
        second < value->size() ? std::string(value->c_str() + second) : "";
    return std::make_pair(instance, className);
}

// Reads any property of 32-bit items, whatever its type, so it serves atoms and window ids as well
// as numbers. A missing property, a vanished window and a property of another format all give an
// empty list.
std::vector<uint32_t> XDesk::cardinals(xcb_window_t window, const std::string &property)
{
    auto answer = reply(xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, window, atom(property), XCB_ATOM_ANY, 0, 1u << 20),
        nullptr));
    std::vector<uint32_t> values;
    if (!answer || answer->format != 32)
        return values;
    const auto *data = static_cast<const uint32_t *>(xcb_get_property_value(answer.get()));
    // The reply's length is in bytes, and xcb packs these items into four bytes each, unlike Xlib,
    // which widens them to long.
    values.assign(data, data + xcb_get_property_value_length(answer.get()) / 4);
    return values;
}

std::vector<std::string> XDesk::atomList(xcb_window_t window, const std::string &property)
{
    std::vector<std::string> names;
    for (uint32_t value : cardinals(window, property))
        names.push_back(atomName(value));
    return names;
}

std::optional<xcb_window_t> XDesk::windowProperty(xcb_window_t window, const std::string &property)
{
    const std::vector<uint32_t> values = cardinals(window, property);
    if (values.empty())
        return std::nullopt;
    return values.front();
}

// The numbers are the ICCCM's states. An empty string means that the property is absent, as on a
// window no manager has taken over; managerTakesWindows waits for "Normal".
std::string XDesk::wmState(xcb_window_t window)
{
    const std::vector<uint32_t> values = cardinals(window, "WM_STATE");
    if (values.empty())
        return {};
    switch (values.front()) {
    case 0:
        return "Withdrawn";
    case 1:
        return "Normal";
    case 3:
        return "Iconic";
    default:
        return "Unknown";
    }
}

// The property is a chain of icons, each a width, a height and then width times height pixels.
// With a 16x16 icon followed by a 32x32 one, the headers are at 0 and 258 (2 + 256), and the walk
// ends at 1284.
std::vector<std::pair<int, int>> XDesk::iconSizes(xcb_window_t window)
{
    const std::vector<uint32_t> data = cardinals(window, "_NET_WM_ICON");
    std::vector<std::pair<int, int>> sizes;
    for (std::size_t at = 0; at + 2 <= data.size();) {
        // Held in 64 bits, so that the product of two 32-bit values from another program cannot
        // overflow.
        const uint64_t w = data[at], h = data[at + 1];
        sizes.emplace_back(int(w), int(h));
        at += 2 + std::size_t(w * h);
    }
    return sizes;
}

// The window manager keeps this list on the root, bottom window first. It is empty when no manager
// provides it.
std::vector<xcb_window_t> XDesk::stacking()
{
    return cardinals(m_root, "_NET_CLIENT_LIST_STACKING");
}

// An empty result means that the property is missing. A manager may also set it to 0 when no
// window is active, and that 0 is returned as a value.
std::optional<xcb_window_t> XDesk::activeWindow()
{
    return windowProperty(m_root, "_NET_ACTIVE_WINDOW");
}

// The answer is not necessarily a window: the protocol uses 0 for no focus and 1 for focus that
// follows the pointer's root.
xcb_window_t XDesk::inputFocus()
{
    auto answer =
        reply(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    return answer ? answer->focus : xcb_window_t(XCB_WINDOW_NONE);
}

bool XDesk::supported(const std::string &name)
{
    const std::vector<uint32_t> atoms = cardinals(m_root, "_NET_SUPPORTED");
    return std::find(atoms.begin(), atoms.end(), atom(name)) != atoms.end();
}

std::optional<std::string> XDesk::managerName()
{
    const auto check = windowProperty(m_root, "_NET_SUPPORTING_WM_CHECK");
    if (!check)
        return std::nullopt;
    // A stale property names a window that is gone.
    if (auto name = stringProperty(*check, atom("_NET_WM_NAME"), atom("UTF8_STRING")))
        return *name;
    return std::nullopt;
}

// A request about a window that is gone fails, and the failure shows as a null reply.
bool XDesk::exists(xcb_window_t window)
{
    return bool(reply(xcb_get_window_attributes_reply(
        m_connection, xcb_get_window_attributes(m_connection, window), nullptr)));
}

// Viewable means that the window and all its ancestors are mapped, so a mapped window inside an
// unmapped frame gives false. It may still be covered or lie off the screen.
bool XDesk::viewable(xcb_window_t window)
{
    auto answer = reply(xcb_get_window_attributes_reply(
        m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
    return answer && answer->map_state == XCB_MAP_STATE_VIEWABLE;
}

bool XDesk::overrideRedirect(xcb_window_t window)
{
    auto answer = reply(xcb_get_window_attributes_reply(
        m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
    return answer && answer->override_redirect;
}

std::optional<Rect> XDesk::client(xcb_window_t window)
{
    auto geometry = reply(
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    if (!geometry)
        return std::nullopt;
    // A window's origin is inside its border, so stepping back by the border gives the outer
    // corner. With a border of 2 and the inside at 102,52 the result is 100,50. Width and height
    // are the server's, which leave the border out.
    const int16_t border = int16_t(geometry->border_width);
    auto place = reply(xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, window, m_root, -border, -border),
        nullptr));
    if (!place)
        return std::nullopt;
    return Rect{place->dst_x, place->dst_y, geometry->width, geometry->height};
}

// Climbs from parent to parent up to the root's direct child, which is the window itself if
// nothing frames it. The root gives itself. If a window on the way disappears, the result is
// empty.
std::optional<xcb_window_t> XDesk::toplevel(xcb_window_t window)
{
    xcb_window_t current = window;
    for (;;) {
        auto tree = reply(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, current), nullptr));
        if (!tree)
            return std::nullopt;
        if (tree->parent == m_root || tree->parent == XCB_WINDOW_NONE)
            return current;
        current = tree->parent;
    }
}

std::optional<Margins> XDesk::frame(xcb_window_t window)
{
    // The window manager's own figures come first, in the property's order: left, right, top,
    // bottom. Measuring the windows is the fallback when the property does not hold exactly four
    // values.
    const std::vector<uint32_t> extents = cardinals(window, "_NET_FRAME_EXTENTS");
    if (extents.size() == 4)
        return Margins{int(extents[0]), int(extents[1]), int(extents[2]), int(extents[3])};
    const auto top = toplevel(window);
    const auto inner = client(window);
    if (!top || !inner)
        return std::nullopt;
    const auto around = client(*top);
    if (!around)
        return std::nullopt;
    // For a frame at 100,50 of 810x630 around a window at 105,75 of 800x600: left 5, right 100 +
    // 810 - 105 - 800 = 5, top 25, bottom 50 + 630 - 75 - 600 = 5.
    return Margins{inner->x - around->x, around->x + around->width - inner->x - inner->width,
                   inner->y - around->y, around->y + around->height - inner->y - inner->height};
}

// The client rectangle grown by the margins of frame: 800x600 at 105,75 with margins 5, 5, 25, 5
// becomes 810x630 at 100,50.
std::optional<Rect> XDesk::outer(xcb_window_t window)
{
    const auto inner = client(window);
    const auto margins = frame(window);
    if (!inner || !margins)
        return std::nullopt;
    return Rect{inner->x - margins->left, inner->y - margins->top,
                inner->width + margins->left + margins->right,
                inner->height + margins->top + margins->bottom};
}

// All conditions that are set must hold. The exclusion list comes first because it needs no
// request; the tests after it each cost at least one round trip per window.
bool XDesk::matches(xcb_window_t window, const WindowFilter &filter)
{
    if (filter.excluded.count(window))
        return false;
    if (filter.viewableOnly && !viewable(window))
        return false;
    if (filter.overrideRedirect && overrideRedirect(window) != *filter.overrideRedirect)
        return false;
    if (filter.pid) {
        const std::vector<uint32_t> pid = cardinals(window, "_NET_WM_PID");
        // A window that does not state its process cannot match a filter that asks for one.
        if (pid.empty() || pid.front() != *filter.pid)
            return false;
    }
    if (filter.className || filter.instance) {
        const auto value = wmClass(window);
        // One of the two patterns may be absent; searchIn lets that one pass, so only the given
        // one decides.
        if (!value || !searchIn(filter.instance, value->first)
            || !searchIn(filter.className, value->second))
            return false;
    }
    if (filter.name) {
        // Either caption property, as search tools read them.
        const auto utf8 = stringProperty(window, atom("_NET_WM_NAME"), atom("UTF8_STRING"));
        const auto legacy = stringProperty(window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY);
        if (!(utf8 && searchIn(filter.name, *utf8)) && !(legacy && searchIn(filter.name, *legacy)))
            return false;
    }
    return true;
}

void XDesk::collect(xcb_window_t parent, const WindowFilter &filter, std::vector<xcb_window_t> &out)
{
    auto tree =
        reply(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, parent), nullptr));
    if (!tree)
        return;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    for (int i = 0; i < count; ++i) {
        if (matches(children[i], filter))
            out.push_back(children[i]);
        // Descends whether or not the child itself matched, since a program's window usually sits
        // inside a frame that does not match.
        collect(children[i], filter, out);
    }
}

std::vector<xcb_window_t> XDesk::find(const WindowFilter &filter)
{
    std::vector<xcb_window_t> found;
    collect(m_root, filter, found);
    // The tree lists siblings in stacking order, which changes as windows are raised. Sorting by
    // id makes the result independent of that.
    std::sort(found.begin(), found.end());
    return found;
}

// Gives the window's pixels row by row as 0xffRRGGBB, with width and height set to the window's
// size. It has no result for a window that is not viewable, for a pixel layout other than the one
// handled below, or when the server refuses to read.
std::optional<std::vector<uint32_t>> XDesk::image(xcb_window_t window, int &width, int &height)
{
    const auto area = client(window);
    auto attributes = reply(xcb_get_window_attributes_reply(
        m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
    auto geometry = reply(
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    if (!area || !attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return std::nullopt;
    width = area->width;
    height = area->height;
    // The server reads only what lies on the screen; the rest stays black.
    const int x0 = std::max(0, -area->x), y0 = std::max(0, -area->y);
    // The bounds are in window coordinates. On a screen 1920 wide, a 300 wide window at x = -50 is
    // read from column 50 to 300, and one at x = 1800 from 0 to 120.
    const int x1 = std::min(width, m_screenWidth - area->x);
    const int y1 = std::min(height, m_screenHeight - area->y);
    std::vector<uint32_t> pixels(std::size_t(width) * std::size_t(height), 0xff000000u);
    if (x1 <= x0 || y1 <= y0)
        return pixels;
    const xcb_setup_t *setup = xcb_get_setup(m_connection);
    // Depth and storage size differ: a depth of 24 is commonly stored in 32 bits, so the size has
    // to be looked up in the server's format list.
    int bitsPerPixel = 0;
    for (auto format = xcb_setup_pixmap_formats_iterator(setup); format.rem;
         xcb_format_next(&format)) {
        if (format.data->depth == geometry->depth)
            bitsPerPixel = format.data->bits_per_pixel;
    }
    // The copy below reads each pixel as one 32-bit word in little-endian order, and takes rows to
    // follow one another without padding, which holds for 32-bit pixels.
    if (bitsPerPixel != 32 || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return std::nullopt;
    // In bands, so that no reply outgrows the server's largest request.
    const int band = std::max(1, int(262144 / std::max(1, x1 - x0)));
    // A band holds at most 262144 pixels, or 1 MiB, unless a single row is wider. For a width of
    // 1920 that is 136 rows, so a height of 1080 takes eight requests, the last for 128 rows.
    for (int y = y0; y < y1; y += band) {
        const int rows = std::min(band, y1 - y);
        auto answer = reply(xcb_get_image_reply(
            m_connection,
            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, int16_t(x0), int16_t(y),
                          uint16_t(x1 - x0), uint16_t(rows), ~0u),
            nullptr));
        // When the root cannot be read, its picture is put together from its children instead.
        // Other windows simply fail, so stackedImage, which calls this method for children of the
        // root, cannot come back here without end.
        if (!answer)
            return window == m_root ? stackedImage(width, height) : std::nullopt;
        const auto *data = reinterpret_cast<const uint32_t *>(xcb_get_image_data(answer.get()));
        for (int row = 0; row < rows; ++row) {
            // The top byte is replaced by full opacity: at depth 24 it carries no meaning, and at
            // depth 32 the window's alpha is dropped.
            for (int x = x0; x < x1; ++x)
                pixels[std::size_t(y + row) * std::size_t(width) + std::size_t(x)] =
                    0xff000000u
                    | (data[std::size_t(row) * std::size_t(x1 - x0) + std::size_t(x - x0)]
                       & 0xffffffu);
        }
    }
    return pixels;
}

// Builds a picture of the screen by painting the root's children over black. Later windows
// overwrite earlier ones completely, so translucency does not show.
std::optional<std::vector<uint32_t>> XDesk::stackedImage(int &width, int &height)
{
    auto tree =
        reply(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr));
    if (!tree)
        return std::nullopt;
    width = m_screenWidth;
    height = m_screenHeight;
    std::vector<uint32_t> pixels(std::size_t(width) * std::size_t(height), 0xff000000u);
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    // Bottom to top, as the server lists them.
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        int w = 0, h = 0;
        const auto area = client(children[i]);
        // Hidden and input-only windows have no picture.
        const auto picture = area ? image(children[i], w, h) : std::nullopt;
        if (!picture)
            continue;
        // Clips the child to the screen: for one at y = -20 the copy starts at its row 20, which
        // lands on screen row 0.
        for (int y = std::max(0, -area->y); y < h && area->y + y < height; ++y) {
            for (int x = std::max(0, -area->x); x < w && area->x + x < width; ++x)
                pixels[std::size_t(area->y + y) * std::size_t(width) + std::size_t(area->x + x)] =
                    (*picture)[std::size_t(y) * std::size_t(w) + std::size_t(x)];
        }
    }
    return pixels;
}

// Gives the name of the cursor on display, or '#' and its serial number if it has none, so that
// unnamed cursors can still be told apart.
std::optional<std::string> XDesk::cursor()
{
    if (!m_fixesEvent)
        return std::nullopt;
    auto answer = reply(xcb_xfixes_get_cursor_image_and_name_reply(
        m_connection, xcb_xfixes_get_cursor_image_and_name(m_connection), nullptr));
    if (!answer)
        return std::nullopt;
    const int length = xcb_xfixes_get_cursor_image_and_name_name_length(answer.get());
    if (length > 0)
        return std::string(xcb_xfixes_get_cursor_image_and_name_name(answer.get()),
                           std::size_t(length));
    return '#' + std::to_string(answer->cursor_serial);
}

void XDesk::movePointer(int x, int y)
{
    // With no source window the move is unconditional, and the root as destination makes x and y
    // screen coordinates.
    xcb_warp_pointer(m_connection, XCB_NONE, m_root, 0, 0, 0, 0, int16_t(x), int16_t(y));
    xcb_flush(m_connection);
}

// Waits until the cursor called `wanted` is shown. The pointer is expected at (x, y) already, as
// it is moved only after a quiet spell. `shown` receives the last cursor seen, also on a timeout;
// without XFixes the wait fails at once and leaves it untouched.
bool XDesk::waitCursor(int x, int y, const std::string &wanted, double seconds, std::string &shown)
{
    if (!m_fixesEvent)
        return false;
    // Long enough for a window manager that sets the cursor of its own accord (mutter, once its
    // frame has caught up with a resize) to do so before being nudged.
    constexpr auto kNudgeAfter = std::chrono::milliseconds(250);
    unsigned changes = m_cursorChanges;
    auto quietSince = Clock::now();
    return waitUntil(
        seconds,
        [&] {
            shown = cursor().value_or("");
            if (shown == wanted)
                return true;
            // Any cursor change restarts the quiet spell, so a manager that is still busy is not
            // disturbed. The count rises in handle, which waitUntil runs before each look at this
            // condition.
            if (m_cursorChanges != changes) {
                changes = m_cursorChanges;
                quietSince = Clock::now();
            } else if (Clock::now() - quietSince >= kNudgeAfter) {
                // One pixel aside and back, so that the pointer ends where it was while the window
                // under it is given motion to react to.
                movePointer(x + 1, y);
                movePointer(x, y);
                quietSince = Clock::now();
            }
            return false;
        },
        int(kNudgeAfter.count()));
}

// The total since the window was first watched, not since the last call; callers compare two
// readings, as configuresDuring does. The first call starts the count.
unsigned XDesk::configures(xcb_window_t window)
{
    watch(window);
    drain();
    return m_configures[window];
}

// The size a window had when it was created, before anything resized it. It is known only for
// windows created directly under the root since this object began to listen.
std::optional<std::pair<int, int>> XDesk::createdSize(xcb_window_t window)
{
    drain();
    const auto found = m_createdSizes.find(window);
    if (found == m_createdSizes.end())
        return std::nullopt;
    return found->second;
}

// Counts presses of the keys that can produce the keysym, using the keyboard mapping of this
// moment. Modifiers are ignored: if a key carries both a and A, its presses count for either.
unsigned XDesk::keyPresses(xcb_window_t window, uint32_t keysym)
{
    watch(window);
    drain();
    const xcb_setup_t *setup = xcb_get_setup(m_connection);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto mapping = reply(xcb_get_keyboard_mapping_reply(
        m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, uint8_t(count)),
        nullptr));
    if (!mapping)
        return 0;
    const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perCode = mapping->keysyms_per_keycode;
    unsigned presses = 0;
    for (const auto &[keycode, n] : m_keyPresses[window]) {
        // The mapping is a table with one row per keycode and one column per level. With a lowest
        // keycode of 8 and 7 columns, keycode 38 is row 30, at entries 210 to 216.
        const int row = keycode - setup->min_keycode;
        for (int column = 0; row >= 0 && row < count && column < perCode; ++column) {
            if (keysyms[row * perCode + column] == keysym) {
                presses += n;
                // A key may list the same keysym in several columns; its presses must be added
                // once.
                break;
            }
        }
    }
    return presses;
}

// Writes events to stderr when the environment variable is set. The variable is read at the first
// event and the answer kept, so setting it later has no effect.
void XDesk::logEvent(const xcb_generic_event_t *event)
{
    static const bool enabled = std::getenv("ORVANTA_DESKDRIVER_EVENTS") != nullptr;
    if (!enabled)
        return;
    // Seconds and milliseconds on a clock that wraps every 100 seconds: enough to read the gaps
    // between neighbouring lines.
    const long long ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
            .count()
        % 100000;
    // The top bit marks an event another client sent with SendEvent; the type is in the other
    // seven.
    const int type = event->response_type & 0x7f;
    const bool sent = event->response_type & 0x80;
    switch (type) {
    case XCB_MAP_NOTIFY: {
        const auto *e = reinterpret_cast<const xcb_map_notify_event_t *>(event);
        std::fprintf(stderr, "%5lld.%03lld map %#x on %#x%s\n", ms / 1000, ms % 1000, e->window,
                     e->event, e->override_redirect ? " override" : "");
        break;
    }
    case XCB_UNMAP_NOTIFY: {
        const auto *e = reinterpret_cast<const xcb_unmap_notify_event_t *>(event);
        std::fprintf(stderr, "%5lld.%03lld unmap %#x on %#x%s\n", ms / 1000, ms % 1000, e->window,
                     e->event, sent ? " sent" : "");
        break;
    }
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT: {
        const auto *e = reinterpret_cast<const xcb_focus_in_event_t *>(event);
        std::fprintf(stderr, "%5lld.%03lld focus %s %#x mode %d detail %d\n", ms / 1000, ms % 1000,
                     type == XCB_FOCUS_IN ? "in" : "out", e->event, e->mode, e->detail);
        break;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto *e = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
        std::fprintf(stderr, "%5lld.%03lld configure %#x on %#x %d,%d %dx%d%s\n", ms / 1000,
                     ms % 1000, e->window, e->event, e->x, e->y, e->width, e->height,
                     sent ? " sent" : "");
        break;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto *e = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        std::fprintf(stderr, "%5lld.%03lld property %#x %s\n", ms / 1000, ms % 1000, e->window,
                     atomName(e->atom).c_str());
        break;
    }
    default:
        std::fprintf(stderr, "%5lld.%03lld event %d\n", ms / 1000, ms % 1000, type);
        break;
    }
}

// Turns one event into the state the queries and waits read. The event still belongs to the
// caller, which frees it.
void XDesk::handle(xcb_generic_event_t *event)
{
    logEvent(event);
    // The number of this event is known only at run time, so it cannot be a case label below.
    if (m_fixesEvent && (event->response_type & 0x7f) == m_fixesEvent + XCB_XFIXES_CURSOR_NOTIFY) {
        ++m_cursorChanges;
        return;
    }
    switch (event->response_type & 0x7f) {
    case XCB_KEY_PRESS: {
        const auto *key = reinterpret_cast<xcb_key_press_event_t *>(event);
        // Frames have the same events selected but are not in m_watched, so what is reported on
        // them is not counted.
        if (m_watched.count(key->event))
            ++m_keyPresses[key->event][key->detail];
        break;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto *configure = reinterpret_cast<xcb_configure_notify_event_t *>(event);
        // The root's substructure events report changes of its children a second time. Counting a
        // watched window only where it is both the subject and the receiver of the event keeps one
        // change from counting twice.
        if (configure->window == m_syncWindow)
            ++m_syncAnswers;
        else if (configure->event == configure->window && m_watched.count(configure->window))
            ++m_configures[configure->window];
        break;
    }
    case XCB_CREATE_NOTIFY: {
        // The root's children, from the root's substructure events.
        const auto *created = reinterpret_cast<xcb_create_notify_event_t *>(event);
        if (created->parent == m_root)
            m_createdSizes[created->window] = {created->width, created->height};
        break;
    }
    case XCB_REPARENT_NOTIFY: {
        // A new frame (another window manager): watch it too.
        const auto *reparent = reinterpret_cast<xcb_reparent_notify_event_t *>(event);
        if (reparent->event == reparent->window && m_watched.count(reparent->window)) {
            // Looks for the outermost window instead of taking the new parent, because a manager
            // may nest several windows around the client.
            if (const auto top = toplevel(reparent->window); top && *top != reparent->window)
                xcb_change_window_attributes(m_connection, *top, XCB_CW_EVENT_MASK,
                                             &kWatchedEvents);
        }
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto *destroyed = reinterpret_cast<xcb_destroy_notify_event_t *>(event);
        // The server may hand the id out again; if it stayed in the set, watch would take the new
        // window for one already watched and select nothing.
        if (destroyed->event == destroyed->window)
            m_watched.erase(destroyed->window);
        break;
    }
    case XCB_CLIENT_MESSAGE: {
        const auto *message = reinterpret_cast<xcb_client_message_event_t *>(event);
        // An answered ping arrives at the root as the same message, with its time field intact. A
        // field of 0x4f520005 has our mark in its upper half and is kept whole, as ping looks for
        // that exact value.
        if (message->window == m_root && message->format == 32
            && message->type == atom("WM_PROTOCOLS")
            && message->data.data32[0] == atom("_NET_WM_PING")
            && (message->data.data32[1] & 0xffff0000u) == kPingMark)
            m_pongs.insert(message->data.data32[1]);
        break;
    }
    default:
        break;
    }
}

// Handles what has arrived without blocking. Handling an event may itself ask the server something
// and so queue further events; the loop takes those too.
void XDesk::drain()
{
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        handle(event);
        std::free(event);
    }
}

// Sleeps until the connection has something to read or the time is up. What wakes it is left
// unread, for the next drain.
void XDesk::blockFor(int milliseconds)
{
    // Events that came in while a reply was awaited are already in xcb's queue. The socket shows
    // nothing for them, so polling would sleep although there is news.
    if (xcb_generic_event_t *event = xcb_poll_for_queued_event(m_connection)) {
        handle(event);
        std::free(event);
        return;
    }
    // Without this, a request still in the buffer would not reach the server, and the wait could
    // be for an answer nobody was asked for.
    xcb_flush(m_connection);
    pollfd fd{xcb_get_file_descriptor(m_connection), POLLIN, 0};
    ::poll(&fd, 1, std::max(0, milliseconds));
}

// Runs `done` at least once, even for a time of zero or less, and again after each wake-up. Events
// are drained first, so the condition sees current counts. Once the time is up, it gets a last
// look before the wait fails.
bool XDesk::waitUntil(double seconds, const std::function<bool()> &done, int recheckMs)
{
    const auto end = Clock::now()
                     + std::chrono::duration_cast<Clock::duration>(
                         std::chrono::duration<double>(std::max(0.0, seconds)));
    // However the condition is told, it is looked at again now and then: a change the server
    // reports to nobody (a window deep inside another program's frame) must not go unseen.
    const int recheck = recheckMs > 0 ? recheckMs : 100;
    for (;;) {
        drain();
        if (done())
            return true;
        const auto now = Clock::now();
        if (now >= end)
            return false;
        // The cast rounds down, so 0.4 ms left would become 0 and the loop would spin without
        // sleeping; the extra millisecond prevents that.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count() + 1;
        blockFor(int(std::min<long long>(left, recheck)));
        // A broken connection brings no more events, and polling it may return at once, so the
        // wait ends here instead of spinning to its deadline.
        if (xcb_connection_has_error(m_connection))
            return false;
    }
}

unsigned XDesk::configuresDuring(xcb_window_t window, double seconds)
{
    const unsigned before = configures(window);
    // The condition is never true, so this lasts the full time while its drains keep counting.
    waitUntil(seconds, [] { return false; });
    return configures(window) - before;
}

// Tells whether the program behind a window still handles its events: one that supports the ping
// protocol sends the message back to the root, where handle records it. The serial number keeps a
// late answer to an earlier ping from passing for this one.
bool XDesk::ping(xcb_window_t window, double seconds)
{
    const uint32_t serial = kPingMark | (m_nextPing++ & 0xffffu);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("_NET_WM_PING");
    message.data.data32[1] = serial;
    message.data.data32[2] = window;
    // With an empty event mask the server delivers the message to the client that created the
    // window.
    xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(m_connection);
    return waitUntil(seconds, [&] { return m_pongs.count(serial) > 0; });
}

// Resizes the sync window and waits for the news of it. A running window manager receives the
// resize as a request, so the news shows that it has got round to handling it; without a manager
// the server resizes the window itself.
bool XDesk::managerSync(double seconds)
{
    // Answers that have already arrived must be in the count before it is read, or they would pass
    // for the answer to this resize.
    drain();
    const unsigned before = m_syncAnswers;
    // A size other than the present one, so that the server reports the change.
    m_syncSize = m_syncSize == 1 ? 2 : 1;
    const uint32_t size[] = {uint32_t(m_syncSize), uint32_t(m_syncSize)};
    xcb_configure_window(m_connection, m_syncWindow,
                         XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    xcb_flush(m_connection);
    return waitUntil(seconds, [&] { return m_syncAnswers != before; });
}

// Tests whether a window manager really manages new windows: maps a small ordinary window and
// waits for the manager to mark it "Normal". The properties are set before the first map request,
// so the manager finds them when it looks.
bool XDesk::managerTakesWindows(double seconds)
{
    const xcb_window_t probe = xcb_generate_id(m_connection);
    const uint32_t events[] = {XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, probe, m_root, 0, 0, 40, 40, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      events);
    const std::string name = "orvanta-wm-probe";
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, probe, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, uint32_t(name.size()), name.data());
    // Instance and class, each with its terminating NUL: 2 x 16 + 2 = 34 bytes.
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, probe, XCB_ATOM_WM_CLASS,
                        XCB_ATOM_STRING, 8, uint32_t(name.size() * 2 + 2),
                        (name + '\0' + name + '\0').data());
    // A window manager that is still starting may drop a request to map a window (openbox does,
    // right after announcing itself): the request is made again while the window stays unmapped
    // and unmanaged.
    auto lastMap = Clock::now() - std::chrono::seconds(1);
    // With lastMap a second in the past, the first look already sends the map request. Later ones
    // are at least 250 ms apart, and the recheck time of 250 wakes the wait for them even when no
    // event comes.
    const bool taken = waitUntil(
        seconds,
        [&] {
            if (wmState(probe) == "Normal")
                return true;
            if (Clock::now() - lastMap >= std::chrono::milliseconds(250) && !viewable(probe)) {
                xcb_map_window(m_connection, probe);
                xcb_flush(m_connection);
                lastMap = Clock::now();
            }
            return false;
        },
        250);
    // Reached on success and on timeout alike, so the probe does not stay behind on the desktop.
    xcb_destroy_window(m_connection, probe);
    xcb_flush(m_connection);
    return taken;
}

} // namespace deskdriver
