#pragma once

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace deskdriver {

using Clock = std::chrono::steady_clock;

struct Rect
{
    int x = 0, y = 0, width = 0, height = 0;
};

struct Margins
{
    int left = 0, right = 0, top = 0, bottom = 0;
};

// Search criteria for windows: each one given must match. Regular expressions (Perl's, which take
// the extended POSIX ones the tests write) are searched for anywhere in the text, as xdotool's
// search does.
struct WindowFilter
{
    std::optional<std::string> name;      // caption (_NET_WM_NAME, else WM_NAME)
    std::optional<std::string> className; // class part of WM_CLASS
    std::optional<std::string> instance;  // instance part of WM_CLASS
    std::optional<unsigned> pid;          // _NET_WM_PID
    std::optional<bool> overrideRedirect; // a popup or menu, which no window manager frames
    std::set<xcb_window_t> excluded;      // windows known already
    bool viewableOnly = true;
};

// One connection to the X server and everything the tests ask of it. Windows the driver is asked
// about are watched (structure, properties, focus) from then on, so that a wait can block until
// the server reports a change instead of asking again and again.
class XDesk
{
public:
    explicit XDesk(xcb_connection_t *connection);
    ~XDesk();
    XDesk(const XDesk &) = delete;
    XDesk &operator=(const XDesk &) = delete;

    xcb_window_t root() const { return m_root; }
    Rect screen() const;

    // Windows, in the server's stacking order below each parent, that match.
    std::vector<xcb_window_t> find(const WindowFilter &filter);

    std::optional<Rect> client(xcb_window_t window);
    std::optional<xcb_window_t> toplevel(xcb_window_t window);
    std::optional<Margins> frame(xcb_window_t window);
    std::optional<Rect> outer(xcb_window_t window);
    bool viewable(xcb_window_t window);
    bool exists(xcb_window_t window);
    bool overrideRedirect(xcb_window_t window);

    std::string caption(xcb_window_t window);
    std::optional<std::pair<std::string, std::string>> wmClass(xcb_window_t window);
    std::string wmState(xcb_window_t window); // Normal, Iconic, Withdrawn, or empty
    std::vector<std::string> atomList(xcb_window_t window, const std::string &property);
    std::vector<uint32_t> cardinals(xcb_window_t window, const std::string &property);
    std::optional<xcb_window_t> windowProperty(xcb_window_t window, const std::string &property);
    std::vector<std::pair<int, int>> iconSizes(xcb_window_t window);
    std::vector<xcb_window_t> stacking();
    std::optional<xcb_window_t> activeWindow();
    xcb_window_t inputFocus();
    bool supported(const std::string &atom);
    std::optional<std::string> managerName();

    // Screenshot of the window's contents as 0xffRRGGBB pixels, row by row. The root window's is
    // pieced together from the windows on it where the server keeps no picture of the screen
    // (XWayland without a root window of its own, as under sway).
    std::optional<std::vector<uint32_t>> image(xcb_window_t window, int &width, int &height);

    // The cursor the server shows now: its name where the program that set it gave one (XFixes),
    // else "#" and its serial. None without the XFixes extension.
    std::optional<std::string> cursor();
    // Waits until the cursor shown with the pointer at (x, y) is `wanted`. A window manager may
    // set it only as it handles the pointer's moves, so while it is another and the server tells
    // of no change for a while, the pointer is moved a pixel aside and back. The cursor shown last
    // goes to `shown`; false when the time runs out or without XFixes.
    bool waitCursor(int x, int y, const std::string &wanted, double seconds, std::string &shown);

    // How many ConfigureNotify events the window has had since the driver began watching it.
    unsigned configures(xcb_window_t window);
    // The size a top-level window was created with, before a window manager or the program
    // itself changed it: what the program first asked for. None for one created before the
    // driver started.
    std::optional<std::pair<int, int>> createdSize(xcb_window_t window);
    // How many presses of the key (a keysym) the window itself has been sent since then.
    unsigned keyPresses(xcb_window_t window, uint32_t keysym);

    // Waits until `done` holds, re-checking after every event from the server and, with a
    // positive `recheckMs`, at that interval too (for what the server does not report: files,
    // pixels). False when the time runs out.
    bool waitUntil(double seconds, const std::function<bool()> &done, int recheckMs = 0);

    // Counts the window's ConfigureNotify events over a span of time.
    unsigned configuresDuring(xcb_window_t window, double seconds);

    // Round trip through the program that owns the window (_NET_WM_PING, which Qt answers in
    // order with the events before it): true once every event sent to the window before it has
    // been handled.
    bool ping(xcb_window_t window, double seconds);

    // Round trip through the window manager: a configure request for a window of the driver's
    // own that is never mapped, which window managers grant as they meet it in their event queue.
    bool managerSync(double seconds);

    // Maps a small window and waits until the window manager has taken it (WM_STATE Normal),
    // then destroys it: the window manager manages new windows.
    bool managerTakesWindows(double seconds);

    void watch(xcb_window_t window);

private:
    xcb_atom_t atom(const std::string &name);
    std::string atomName(xcb_atom_t atom);
    std::optional<std::string> stringProperty(xcb_window_t window, xcb_atom_t property,
                                              xcb_atom_t type);
    void collect(xcb_window_t parent, const WindowFilter &filter, std::vector<xcb_window_t> &out);
    bool matches(xcb_window_t window, const WindowFilter &filter);
    void drain();
    void handle(xcb_generic_event_t *event);
    // With ORVANTA_DESKDRIVER_EVENTS set, every event the driver sees goes to stderr: what
    // happened on the display when a test failed.
    void logEvent(const xcb_generic_event_t *event);
    void blockFor(int milliseconds);
    // The screen as the top-level windows make it up, in the order the server stacks them: also
    // where it sends the pointer's presses.
    std::optional<std::vector<uint32_t>> stackedImage(int &width, int &height);
    void movePointer(int x, int y);

    xcb_connection_t *m_connection;
    xcb_window_t m_root = 0;
    int m_screenWidth = 0;
    int m_screenHeight = 0;
    std::map<std::string, xcb_atom_t> m_atoms;
    std::map<xcb_atom_t, std::string> m_names;
    std::set<xcb_window_t> m_watched;
    std::map<xcb_window_t, unsigned> m_configures;
    std::map<xcb_window_t, std::pair<int, int>> m_createdSizes;
    std::map<xcb_window_t, std::map<xcb_keycode_t, unsigned>> m_keyPresses;
    std::set<uint32_t> m_pongs;
    uint32_t m_nextPing = 1;
    xcb_window_t m_syncWindow = 0;
    unsigned m_syncAnswers = 0;
    int m_syncSize = 1;
    uint8_t m_fixesEvent = 0; // the first event number of XFixes; 0 without it
    unsigned m_cursorChanges = 0;
};

} // namespace deskdriver
