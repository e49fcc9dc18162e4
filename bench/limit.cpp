// The least any program can spend to show this clock, the benchmark's floor: one window showing
// the face picture stretched to the window, and the clock's six hand segments moved once a second.
// XCB and the dial's arithmetic only, no toolkit. A tick restores the picture and draws the new
// hands in the rectangles the clock touches (the pieces laid along the old and the new hands,
// united, by the clock's own HandCover) and sends each with one PutImage; nothing else is drawn
// or sent. No date, no menu, no
// width rule. While unmapped (iconified) its timer is disarmed, so it does no work at all.
//
// usage: limit [CLIENT_WIDTH CLIENT_HEIGHT]   (default 436 x 526, the clock's under openbox)

#include "clock/dial/dial.h"
#include "clock/dial/handcover.h"
#include "clock/dial/handraster.h"

#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace {

using orvanta::HandSegment;
using orvanta::HandSegments;

[[noreturn]] void fail(const char *why)
{
    std::fprintf(stderr, "limit: %s\n", why);
    std::exit(1);
}

// ---------------------------------------------------------------------------------------------
// The face picture: an uncompressed 8-bit palette Windows bitmap, turned into 0x00RRGGBB pixels.

struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

std::uint32_t le32(const std::vector<unsigned char> &b, std::size_t at)
{
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16
           | std::uint32_t(b[at + 3]) << 24;
}

Picture readBitmap(const char *path)
{
    std::FILE *file = std::fopen(path, "rb");
    if (!file)
        fail("cannot open the face picture");
    std::vector<unsigned char> b;
    unsigned char chunk[65536];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        b.insert(b.end(), chunk, chunk + n);
    std::fclose(file);
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M')
        fail("the face picture is not a Windows bitmap");
    const std::uint32_t dataAt = le32(b, 10), headerSize = le32(b, 14);
    const auto width = std::int32_t(le32(b, 18)), rawHeight = std::int32_t(le32(b, 22));
    const unsigned bitsPerPixel = b[28] | b[29] << 8;
    std::uint32_t colours = le32(b, 46);
    if (headerSize < 40 || bitsPerPixel != 8 || le32(b, 30) != 0 || width <= 0 || rawHeight == 0
        || width > 65535 || rawHeight > 65535 || rawHeight < -65535)
        fail("the face picture is not an uncompressed 8-bit palette bitmap");
    if (colours == 0 || colours > 256)
        colours = 256;
    const int height = rawHeight < 0 ? -rawHeight : rawHeight;
    const std::size_t stride = (std::size_t(width) + 3) / 4 * 4;
    const std::size_t paletteAt = 14 + std::size_t(headerSize);
    if (paletteAt + 4 * colours > b.size() || dataAt + stride * std::size_t(height) > b.size())
        fail("the face picture is cut short");
    std::uint32_t palette[256] = {};
    for (std::uint32_t i = 0; i < colours; ++i) // stored blue, green, red, unused
        palette[i] = le32(b, paletteAt + 4 * i) & 0xffffff;
    Picture picture{width, height, std::vector<std::uint32_t>(std::size_t(width) * height)};
    for (int y = 0; y < height; ++y) {
        // Rows are stored bottom-up unless the height is negative.
        const unsigned char *row =
            &b[dataAt + stride * std::size_t(rawHeight > 0 ? height - 1 - y : y)];
        for (int x = 0; x < width; ++x)
            picture.pixels[std::size_t(y) * width + x] = palette[row[x]];
    }
    return picture;
}

// ---------------------------------------------------------------------------------------------
// Rectangles, half-open: [x0, x1) x [y0, y1).

struct Rect
{
    int x0, y0, x1, y1;
};

// ---------------------------------------------------------------------------------------------
// The window.

struct Clock
{
    xcb_connection_t *c = nullptr;
    xcb_window_t window = 0;
    xcb_gcontext_t gc = 0;
    std::size_t maxRequestBytes = 0;
    const Picture *picture = nullptr;
    int width = 0;
    int height = 0;
    // The picture stretched to the window, made again only when its size changes.
    std::vector<std::uint32_t> face;
    // A rectangle's pixels on their way to the server; every pixel is written before it is sent.
    std::unique_ptr<std::uint32_t[]> scratch;
    std::size_t scratchSize = 0;
    // The clock's own union of the old and new hands' covers.
    orvanta::HandCover cover;
    orvanta::DialGeometry geometry;
    orvanta::ClockAngles angles;
    HandSegments hands;
    bool mapped = false;
};

void stretchFace(Clock &k, int width, int height)
{
    k.width = width;
    k.height = height;
    k.geometry = orvanta::ScaleDialGeometry(width, height);
    // Each pixel shows the picture pixel under its centre, as the clock stretches it.
    const Picture &p = *k.picture;
    std::vector<int> column(std::size_t(width), 0);
    for (int x = 0; x < width; ++x)
        column[std::size_t(x)] =
            int((2 * std::int64_t(x) + 1) * p.width / (2 * std::int64_t(width)));
    k.face.assign(std::size_t(width) * std::size_t(height), 0);
    for (int y = 0; y < height; ++y) {
        const int row = int((2 * std::int64_t(y) + 1) * p.height / (2 * std::int64_t(height)));
        const std::uint32_t *source = &p.pixels[std::size_t(row) * std::size_t(p.width)];
        std::uint32_t *line = &k.face[std::size_t(y) * std::size_t(width)];
        for (int x = 0; x < width; ++x)
            line[x] = source[column[std::size_t(x)]];
    }
    k.hands = orvanta::BuildHandSegments(k.geometry, k.angles);
}

// The face and the hands in one rectangle of the window, sent in as few PutImage requests as the
// server's request size allows (one, but for the whole window at once).
void sendRect(Clock &k, const Rect &r)
{
    const int w = r.x1 - r.x0;
    const std::size_t rowBytes = std::size_t(w) * 4;
    const int rowsPerRequest = int(std::max<std::size_t>(1, (k.maxRequestBytes - 24) / rowBytes));
    for (int top = r.y0; top < r.y1; top += rowsPerRequest) {
        const int h = std::min(rowsPerRequest, r.y1 - top);
        if (std::size_t(w) * std::size_t(h) > k.scratchSize) {
            k.scratchSize = std::size_t(w) * std::size_t(h);
            k.scratch.reset(new std::uint32_t[k.scratchSize]);
        }
        std::uint32_t *out = k.scratch.get();
        for (int y = 0; y < h; ++y)
            std::memcpy(out + std::size_t(y) * w,
                        &k.face[std::size_t(top + y) * std::size_t(k.width) + std::size_t(r.x0)],
                        rowBytes);
        const orvanta::PixelBounds clip{r.x0, top, r.x1 - 1, top + h - 1};
        for (const HandSegment &s : k.hands) {
            const std::uint32_t colour = std::uint32_t(s.PenColor.red) << 16
                                         | std::uint32_t(s.PenColor.green) << 8 | s.PenColor.blue;
            orvanta::rasterizeSegment(s, clip, [&](int x, int y) {
                out[std::size_t(y - top) * std::size_t(w) + std::size_t(x - r.x0)] = colour;
            });
        }
        xcb_put_image(k.c, XCB_IMAGE_FORMAT_Z_PIXMAP, k.window, k.gc, std::uint16_t(w),
                      std::uint16_t(h), std::int16_t(r.x0), std::int16_t(top), 0, 24,
                      std::uint32_t(rowBytes * std::size_t(h)),
                      reinterpret_cast<const std::uint8_t *>(out));
    }
}

void readTime(Clock &k)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    k.angles = orvanta::ComputeClockAngles(local.tm_hour, local.tm_min, local.tm_sec);
}

// Never inlined: the benchmark's profiler starts a part of its record at each call.
[[gnu::noinline]] void tick(Clock &k)
{
    readTime(k);
    const HandSegments next = orvanta::BuildHandSegments(k.geometry, k.angles);
    k.cover.clear();
    for (std::size_t i = 0; i < next.size(); ++i) {
        if (next[i] == k.hands[i])
            continue;
        k.cover.add(k.hands[i]);
        k.cover.add(next[i]);
    }
    k.hands = next;
    for (const orvanta::PixelBounds &b : k.cover.unite(k.width, k.height))
        sendRect(k, {b.left, b.top, b.right + 1, b.bottom + 1});
    xcb_flush(k.c);
}

// Ticks on every wall-clock second; disarmed (zero) while the window is not shown.
void armTimer(int timer, bool on)
{
    itimerspec due{};
    if (on) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        due.it_value.tv_sec = now.tv_sec + 1;
        due.it_interval.tv_sec = 1;
    }
    // Cancelled when the wall clock is set, so the ticks are aimed at its seconds again.
    if (timerfd_settime(timer, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &due, nullptr) != 0)
        fail("cannot arm the timer");
}

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

int positive(const char *text)
{
    char *end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end || v < 1 || v > 32767)
        fail("a size is a whole number of pixels from 1 to 32767");
    return int(v);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 1 && argc != 3) {
        std::fprintf(stderr, "usage: limit [CLIENT_WIDTH CLIENT_HEIGHT]\n");
        return 2;
    }
    const int width = argc == 3 ? positive(argv[1]) : 436;
    const int height = argc == 3 ? positive(argv[2]) : orvanta::kDesignClientHeight;
    const Picture picture = readBitmap(ORVANTA_FACE_BMP);

    Clock k;
    k.picture = &picture;
    int screenNumber = 0;
    k.c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(k.c))
        fail("cannot open the display");
    const xcb_setup_t *setup = xcb_get_setup(k.c);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    const xcb_screen_t *screen = it.data;
    // The pixels are kept as the server takes them: 32-bit words, 0x00RRGGBB, least byte first.
    bool words = false;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        words = words || (f.data->depth == 24 && f.data->bits_per_pixel == 32);
    const std::uint16_t one = 1;
    const bool littleEndian = *reinterpret_cast<const unsigned char *>(&one) == 1;
    if (screen->root_depth != 24 || !words || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST
        || !littleEndian)
        fail("only a 24-bit display with 32-bit little-endian pixels is supported");
    k.maxRequestBytes = std::size_t(xcb_get_maximum_request_length(k.c)) * 4;

    k.window = xcb_generate_id(k.c);
    // No background: the server paints nothing itself, every pixel comes from here.
    const std::uint32_t values[] = {XCB_BACK_PIXMAP_NONE,
                                    XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(k.c, XCB_COPY_FROM_PARENT, k.window, screen->root, 0, 0, std::uint16_t(width),
                      std::uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK, values);
    k.gc = xcb_generate_id(k.c);
    const std::uint32_t noExposures = 0;
    xcb_create_gc(k.c, k.gc, k.window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);

    // What a window manager and the benchmark's probe look for.
    const char title[] = "limit";
    xcb_change_property(k.c, XCB_PROP_MODE_REPLACE, k.window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        sizeof title - 1, title);
    const char wmClass[] = "limit\0Limit";
    xcb_change_property(k.c, XCB_PROP_MODE_REPLACE, k.window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        sizeof wmClass, wmClass);
    const std::uint32_t pid = std::uint32_t(getpid());
    xcb_change_property(k.c, XCB_PROP_MODE_REPLACE, k.window, atom(k.c, "_NET_WM_PID"),
                        XCB_ATOM_CARDINAL, 32, 1, &pid);
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0)
        xcb_change_property(k.c, XCB_PROP_MODE_REPLACE, k.window, XCB_ATOM_WM_CLIENT_MACHINE,
                            XCB_ATOM_STRING, 8, std::uint32_t(std::strlen(host)), host);
    const xcb_atom_t protocols = atom(k.c, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = atom(k.c, "WM_DELETE_WINDOW");
    xcb_change_property(k.c, XCB_PROP_MODE_REPLACE, k.window, protocols, XCB_ATOM_ATOM, 32, 1,
                        &deleteWindow);

    readTime(k);
    stretchFace(k, width, height);

    const int timer = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGHUP);
    sigprocmask(SIG_BLOCK, &stops, nullptr);
    const int signals = signalfd(-1, &stops, SFD_NONBLOCK | SFD_CLOEXEC);
    if (timer < 0 || signals < 0)
        fail("cannot make the timer or the signal descriptor");

    xcb_map_window(k.c, k.window);
    xcb_flush(k.c);

    for (;;) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(k.c)) {
            switch (event->response_type & 0x7f) {
            case XCB_EXPOSE: {
                // The server's exposed rectangles do not overlap: each is sent as it is.
                const auto *e = reinterpret_cast<xcb_expose_event_t *>(event);
                const Rect r{e->x, e->y, std::min(e->x + e->width, k.width),
                             std::min(e->y + e->height, k.height)};
                if (r.x0 < r.x1 && r.y0 < r.y1)
                    sendRect(k, r);
                break;
            }
            case XCB_CONFIGURE_NOTIFY: {
                const auto *e = reinterpret_cast<xcb_configure_notify_event_t *>(event);
                // The server exposes the whole window after a resize: it is drawn then.
                if (e->window == k.window && (e->width != k.width || e->height != k.height))
                    stretchFace(k, e->width, e->height);
                break;
            }
            case XCB_MAP_NOTIFY:
                if (!k.mapped) {
                    k.mapped = true;
                    // The exposure that follows shows the hands of now.
                    readTime(k);
                    k.hands = orvanta::BuildHandSegments(k.geometry, k.angles);
                    armTimer(timer, true);
                }
                break;
            case XCB_UNMAP_NOTIFY:
                k.mapped = false;
                armTimer(timer, false);
                break;
            case XCB_CLIENT_MESSAGE: {
                const auto *e = reinterpret_cast<xcb_client_message_event_t *>(event);
                if (e->type == protocols && e->data.data32[0] == deleteWindow) {
                    std::free(event);
                    xcb_disconnect(k.c);
                    return 0;
                }
                break;
            }
            default:
                break;
            }
            std::free(event);
        }
        xcb_flush(k.c);
        if (xcb_connection_has_error(k.c))
            fail("the display connection was lost");

        pollfd fds[] = {
            {xcb_get_file_descriptor(k.c), POLLIN, 0}, {timer, POLLIN, 0}, {signals, POLLIN, 0}};
        if (poll(fds, 3, -1) < 0 && errno != EINTR)
            fail("poll failed");
        if (fds[2].revents & POLLIN)
            break;
        if (fds[1].revents & POLLIN) {
            std::uint64_t expirations = 0;
            if (read(timer, &expirations, sizeof expirations) < 0 && errno == ECANCELED)
                armTimer(timer, k.mapped);
            if (k.mapped)
                tick(k);
        }
    }
    xcb_disconnect(k.c);
    return 0;
}
