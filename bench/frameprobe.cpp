// Watches the display for the window of one process and reports, in milliseconds since a given
// moment, when it was first mapped, when its first frame was on screen and, optionally, when a
// second set of pixels (the clock's hands) appeared. Polls the server at a fixed interval: each
// poll asks for the window's map state and size and reads single pixels with GetImage, which is
// what a screenshot of that pixel would show.
//
// usage: frameprobe --pid PID --since EPOCH_SECONDS [--interval-ms 10] [--timeout SECONDS]
//                   --frame POINT... [--hands POINT...]
// POINT is X,Y=R,G,B~TOLERANCE. X and Y are pixels of the client area, or fractions of its width
// and height written num/den (rounded down, as integer arithmetic would); a point matches when
// each channel is within TOLERANCE of the colour. A stage is reached when all its points match
// in one poll; the second stage is only looked for once the first has been reached.
//
// Prints key=value lines: window, map_ms, frame_ms, hands_ms (NA when not reached), client (the
// client size at the last poll), polls. Exits 0 when every asked stage was reached, 1 on timeout,
// 2 on a usage or display error.

#include <xcb/xcb.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Coordinate
{
    long num = 0;
    long den = 0; // 0: num is a pixel

    int resolve(int extent) const { return den ? int(num * extent / den) : int(num); }
};

struct Point
{
    Coordinate x, y;
    int r = 0, g = 0, b = 0, tolerance = 0;
};

struct Stage
{
    const char *name;
    std::vector<Point> points;
    std::optional<double> reachedMs;
};

[[noreturn]] void usage(const char *why)
{
    std::fprintf(stderr,
                 "frameprobe: %s\n"
                 "usage: frameprobe --pid PID --since EPOCH_SECONDS [--interval-ms N] "
                 "[--timeout S] --frame X,Y=R,G,B~T... [--hands X,Y=R,G,B~T...]\n",
                 why);
    std::exit(2);
}

bool parseCoordinate(std::string_view text, Coordinate &out)
{
    char *end = nullptr;
    const std::string s(text);
    out.num = std::strtol(s.c_str(), &end, 10);
    if (end == s.c_str())
        return false;
    if (*end == '/') {
        const char *denText = end + 1;
        out.den = std::strtol(denText, &end, 10);
        if (end == denText || out.den <= 0)
            return false;
    }
    return *end == '\0';
}

Point parsePoint(const char *text)
{
    // X,Y=R,G,B~T
    const std::string_view s(text);
    const auto eq = s.find('=');
    const auto tilde = s.find('~');
    if (eq == std::string_view::npos || tilde == std::string_view::npos || tilde < eq)
        usage("a point is written X,Y=R,G,B~TOLERANCE");
    const std::string_view where = s.substr(0, eq);
    const auto comma = where.find(',');
    Point p;
    if (comma == std::string_view::npos || !parseCoordinate(where.substr(0, comma), p.x)
        || !parseCoordinate(where.substr(comma + 1), p.y))
        usage("a point's position is X,Y with pixels or num/den fractions");
    const std::string colour(s.substr(eq + 1, tilde - eq - 1));
    const std::string tolerance(s.substr(tilde + 1));
    if (std::sscanf(colour.c_str(), "%d,%d,%d", &p.r, &p.g, &p.b) != 3
        || std::sscanf(tolerance.c_str(), "%d", &p.tolerance) != 1)
        usage("a point's colour is R,G,B~TOLERANCE");
    return p;
}

double realtimeSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

template<typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template<typename T>
Reply<T> reply(T *raw)
{
    return Reply<T>(raw, &std::free);
}

xcb_atom_t internAtom(xcb_connection_t *c, const char *name)
{
    auto r = reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The managed client window whose _NET_WM_PID is pid, or none yet.
xcb_window_t findWindow(xcb_connection_t *c, xcb_window_t root, xcb_atom_t clientList,
                        xcb_atom_t wmPid, std::uint32_t pid)
{
    auto list = reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, clientList, XCB_ATOM_WINDOW, 0, 4096), nullptr));
    if (!list || list->format != 32)
        return XCB_WINDOW_NONE;
    const auto *windows = static_cast<const xcb_window_t *>(xcb_get_property_value(list.get()));
    const int count = xcb_get_property_value_length(list.get()) / 4;
    for (int i = 0; i < count; ++i) {
        auto prop = reply(xcb_get_property_reply(
            c, xcb_get_property(c, 0, windows[i], wmPid, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        if (prop && prop->format == 32 && xcb_get_property_value_length(prop.get()) == 4
            && *static_cast<const std::uint32_t *>(xcb_get_property_value(prop.get())) == pid)
            return windows[i];
    }
    return XCB_WINDOW_NONE;
}

struct Pixel
{
    int r, g, b;
};

// One pixel of a 24-bit TrueColor window as the server would put it in a screenshot.
std::optional<Pixel> readPixel(xcb_connection_t *c, xcb_window_t w, int x, int y, bool lsbFirst)
{
    xcb_generic_error_t *error = nullptr;
    auto img = reply(xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, std::int16_t(x), std::int16_t(y), 1, 1, ~0u),
        &error));
    std::free(error);
    if (!img || xcb_get_image_data_length(img.get()) < 4)
        return std::nullopt;
    const std::uint8_t *d = xcb_get_image_data(img.get());
    const std::uint32_t v = lsbFirst ? (d[0] | d[1] << 8 | d[2] << 16 | std::uint32_t(d[3]) << 24)
                                     : (std::uint32_t(d[0]) << 24 | d[1] << 16 | d[2] << 8 | d[3]);
    return Pixel{int(v >> 16 & 0xff), int(v >> 8 & 0xff), int(v & 0xff)};
}

bool stageMatches(xcb_connection_t *c, xcb_window_t w, int width, int height, const Stage &stage,
                  bool lsbFirst)
{
    for (const Point &p : stage.points) {
        const int x = p.x.resolve(width), y = p.y.resolve(height);
        if (x < 0 || y < 0 || x >= width || y >= height)
            return false;
        const auto px = readPixel(c, w, x, y, lsbFirst);
        if (!px || std::abs(px->r - p.r) > p.tolerance || std::abs(px->g - p.g) > p.tolerance
            || std::abs(px->b - p.b) > p.tolerance)
            return false;
    }
    return true;
}

void printMs(const char *key, const std::optional<double> &ms)
{
    if (ms)
        std::printf("%s=%.1f\n", key, *ms);
    else
        std::printf("%s=NA\n", key);
}

} // namespace

int main(int argc, char **argv)
{
    long pid = 0;
    double since = 0;
    long intervalMs = 10;
    double timeout = 20;
    Stage frame{"frame", {}, {}};
    Stage hands{"hands", {}, {}};
    Stage *current = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a(argv[i]);
        const auto value = [&] {
            if (i + 1 >= argc)
                usage("an option lacks its value");
            return argv[++i];
        };
        if (a == "--pid") {
            pid = std::atol(value());
            current = nullptr;
        } else if (a == "--since") {
            since = std::atof(value());
            current = nullptr;
        } else if (a == "--interval-ms") {
            intervalMs = std::atol(value());
            current = nullptr;
        } else if (a == "--timeout") {
            timeout = std::atof(value());
            current = nullptr;
        } else if (a == "--frame") {
            current = &frame;
        } else if (a == "--hands") {
            current = &hands;
        } else if (current && !a.starts_with("--")) {
            current->points.push_back(parsePoint(argv[i]));
        } else {
            usage("unknown argument");
        }
    }
    if (pid <= 0 || since <= 0 || frame.points.empty() || intervalMs <= 0)
        usage("--pid, --since and at least one --frame point are needed");

    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "frameprobe: cannot open the display\n");
        return 2;
    }
    const xcb_setup_t *setup = xcb_get_setup(c);
    const bool lsbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    const xcb_window_t root = it.data->root;
    if (it.data->root_depth != 24) {
        std::fprintf(stderr, "frameprobe: only a 24-bit display is supported\n");
        return 2;
    }
    const xcb_atom_t clientList = internAtom(c, "_NET_CLIENT_LIST");
    const xcb_atom_t wmPid = internAtom(c, "_NET_WM_PID");

    xcb_window_t window = XCB_WINDOW_NONE;
    std::optional<double> mapMs;
    int width = 0, height = 0;
    long polls = 0;
    const double deadline = realtimeSeconds() + timeout;
    const auto done = [&] { return frame.reachedMs && (hands.points.empty() || hands.reachedMs); };

    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    while (!done() && realtimeSeconds() < deadline) {
        ++polls;
        // The moment of the poll's start: what it finds was on screen by then.
        const double ms = (realtimeSeconds() - since) * 1000.0;
        if (window == XCB_WINDOW_NONE)
            window = findWindow(c, root, clientList, wmPid, std::uint32_t(pid));
        if (window != XCB_WINDOW_NONE) {
            auto attributes = reply(
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
            auto geometry = reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
            if (!attributes || !geometry) {
                window = XCB_WINDOW_NONE; // destroyed, perhaps re-created
            } else if (attributes->map_state == XCB_MAP_STATE_VIEWABLE) {
                width = geometry->width;
                height = geometry->height;
                if (!mapMs)
                    mapMs = ms;
                if (!frame.reachedMs && stageMatches(c, window, width, height, frame, lsbFirst))
                    frame.reachedMs = ms;
                // Only over the first frame: an unpainted window could show the colours looked for.
                if (frame.reachedMs && !hands.points.empty() && !hands.reachedMs
                    && stageMatches(c, window, width, height, hands, lsbFirst))
                    hands.reachedMs = ms;
            }
        }
        next.tv_nsec += intervalMs * 1000000L;
        while (next.tv_nsec >= 1000000000L) {
            next.tv_nsec -= 1000000000L;
            ++next.tv_sec;
        }
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {
        }
    }

    std::printf("window=0x%x\n", unsigned(window));
    printMs("map_ms", mapMs);
    printMs("frame_ms", frame.reachedMs);
    printMs("hands_ms", hands.points.empty() ? std::nullopt : hands.reachedMs);
    std::printf("client=%dx%d\npolls=%ld\n", width, height, polls);
    xcb_disconnect(c);
    return done() ? 0 : 1;
}
