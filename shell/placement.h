#pragma once

#include <QMargins>
#include <QPoint>

#include <optional>

namespace orvanta {

// The frame around a top-level window, in the server's pixels: as the window manager reports it
// (_NET_FRAME_EXTENTS), or where it reports none, the margins of its window that holds the client
// area (weston's counts an invisible shadow of 32 pixels all round).
struct WindowFrame
{
    QMargins margins;
    bool reported = false;

    friend bool operator==(const WindowFrame &, const WindowFrame &) = default;
};

// What a window manager did with a window shown with its frame's top-left corner asked for
// (north-west gravity), all in the server's pixels: where it put the client area's top-left
// corner, and the frame around it then.
struct Placement
{
    QPoint askedFrame;
    QPoint landedClient;
    WindowFrame frame;

    friend bool operator==(const Placement &, const Placement &) = default;
};

// Whether the window manager can have put the window there for the place asked: the client area
// lies no farther from the point asked than the frame's left and top say, and not before it. One
// that honours the gravity puts it exactly that far; weston, which counts an invisible shadow in
// its frame and places the visible frame at the point asked, less far. Anywhere else, or with the
// client area still at the point asked inside a frame, the window has not been placed yet: weston
// makes the frame at the screen's corner and moves it after, mutter makes it around the window
// where the window is.
bool looksPlaced(const Placement &seen);

// How a new window is asked for: with the top-left corner of its frame (north-west gravity) or of
// its client area (static gravity).
struct PlacementRequest
{
    QPoint position;
    bool ofFrame = false;

    friend bool operator==(const PlacementRequest &, const PlacementRequest &) = default;
};

// How to ask for a new window whose client area is to land at `client`, under a window manager
// with `frame` around the window now, which placed the last window asked for by its frame as
// `seen` says. A window manager that reports its frame honours a window's gravity, and the window
// is asked for by its client area (fluxbox, for one, moves the window by a pixel after it has
// placed it: what was seen then is no measure). One that reports none and put the client area
// nearer the point asked than its frame would explain, and so ignores the gravity (weston), is
// asked for the frame's position that puts the client area back, as long as its frame is the one
// seen then.
PlacementRequest placementFor(const QPoint &client, const std::optional<WindowFrame> &frame,
                              const std::optional<Placement> &seen);

} // namespace orvanta
