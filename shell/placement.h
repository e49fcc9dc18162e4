#pragma once

#include <QMargins>
#include <QPoint>

#include <optional>

namespace orvanta {

// What a window manager did with a window shown with its frame's top-left corner asked for
// (north-west gravity), all in the server's pixels: where it put the client area's top-left
// corner, and the frame it reported around it then (_NET_FRAME_EXTENTS).
struct Placement
{
    QPoint askedFrame;
    QPoint landedClient;
    QMargins frame;

    friend bool operator==(const Placement &, const Placement &) = default;
};

// Whether the window manager can have put the window there for the place asked: the client area
// lies no farther from the point asked than the frame's left and top say, and not before it. One
// that honours the gravity puts it exactly that far; weston, which counts an invisible shadow in
// the frame and places the visible frame at the point asked, less far. Anywhere else, or with the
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
// that reports `frame` now and placed the last window asked for by its frame as `seen` says.
// Window managers that honour a window's gravity place its client area where it was asked, and
// are asked so. One that put the client area nearer the point asked than the frame it reports
// would explain, and so ignores the gravity, is asked for the frame's position that puts the
// client area back, as long as the frame it reports is the one it reported then.
PlacementRequest placementFor(const QPoint &client, const std::optional<QMargins> &frame,
                              const std::optional<Placement> &seen);

} // namespace orvanta
