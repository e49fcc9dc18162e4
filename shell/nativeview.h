#pragma once

#include <QObject>

#include <optional>

class QMargins;
class QRect;
class QSize;

namespace orvanta {

// What the width rule and the context menu read of a top-level window on the X server, and the
// one request the rule makes past Qt. The native window (nativewindow.h) is the real one; tests put
// a window system of their own in its place. Every query answers nothing where there is no server
// to ask.
class NativeView : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Whether there is a server to ask about the window, and to hear the window manager from.
    virtual bool isAvailable() const = 0;
    // The client area on the screen, where the server has it.
    virtual std::optional<QRect> clientGeometry() const = 0;
    // The visible frame (_NET_FRAME_EXTENTS), without invisible resize borders.
    virtual std::optional<QMargins> frameExtents() const = 0;
    // Whether the window manager has the window maximized now, both ways (_NET_WM_STATE).
    virtual std::optional<bool> maximized() const = 0;
    virtual bool pointerButtonHeld() const = 0;
    // Whether another client holds the pointer. Asking takes the pointer for a moment, which takes
    // a click meant for the window manager: asked only just before a request.
    virtual bool pointerGrabbedElsewhere() const = 0;
    // Whether the window manager asked to hear when the window has drawn a size it gave
    // (_NET_WM_SYNC_REQUEST) and nobody took that yet.
    virtual bool syncRequested() const = 0;
    // The same, and forgets the request.
    virtual bool takeSyncRequest() = 0;
    // Whether the window has told the window manager that it drew the size of the last such
    // request (Qt does once it has painted it); nothing when that cannot be told.
    virtual std::optional<bool> syncAnswered() const = 0;
    // Whether the server gives the window the keyboard focus now; nothing when it cannot tell.
    virtual std::optional<bool> holdsInputFocus() const = 0;
    // Asks the window manager for this client size alone, in the server's pixels: the window stays
    // where it is. False, with nothing asked, when there is no server.
    virtual bool requestClientSize(const QSize &size) const = 0;
    // Asks the window manager for this client area, in the server's pixels, in the frame `frame`,
    // without Qt taking it for the window's before the window manager has given it. False, with
    // nothing asked, when there is no server.
    virtual bool requestClientGeometry(const QRect &area, const QMargins &frame) const = 0;

signals:
    // The window manager configured the window (a real or a synthetic answer to a request),
    // reparented it into another frame, or changed the frame's extents.
    void changed();
    // The server gave the window the keyboard focus.
    void inputFocusArrived();
};

} // namespace orvanta
