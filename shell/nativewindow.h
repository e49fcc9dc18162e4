#pragma once

#include "shell/nativeview.h"
#include "shell/placement.h"

#include <QAbstractNativeEventFilter>
#include <QtGui/qwindowdefs.h>

#include <optional>

class QMargins;
class QRect;
class QSize;
class QWidget;

namespace orvanta {

// The one place the program asks the X server itself, for the clock window's width rule, its
// menu and its stay-on-top switch, and for the about box's place and stacking: what the server
// knows of a top-level window and Qt does not always pass on. That is the size the window manager
// really gave it (Qt keeps the size it asked for when a window manager refuses a request without
// changing anything), the frame the window manager draws around it (_NET_FRAME_EXTENTS, without the
// invisible resize borders some frames have), whether a pointer button is held, as it is while the
// window manager resizes the window interactively, and whether the window really holds the keyboard
// focus (Qt lets a window stay active for a moment after another program took the focus). Qt's idea
// of the window's position can be off too, under window managers that answer with synthetic events
// of their own reckoning. Elsewhere than on X11 every query answers nothing and `changed` is never
// emitted.
class NativeWindow : public NativeView, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    explicit NativeWindow(QWidget *window);
    ~NativeWindow() override;

    bool isAvailable() const override;
    // The client size the window manager last gave the window, as its configure event said, if
    // Qt heard of it too; asks the server nothing.
    std::optional<QSize> configuredSize() const;
    std::optional<QRect> clientGeometry() const override;
    std::optional<QMargins> frameExtents() const override;
    // The frame as the window manager reports it, or the margins of its window that holds the
    // client area (a child of the root window) where it reports none.
    std::optional<WindowFrame> windowFrame() const;
    bool pointerButtonHeld() const override;
    // A window manager resizing or moving the window interactively holds the pointer until it has
    // handled the release, which on a busy machine can come well after the button is up. Never
    // true while one of our own popups holds it.
    bool pointerGrabbedElsewhere() const override;
    // Window managers ask for it during an interactive resize.
    bool syncRequested() const override;
    bool takeSyncRequest() override;
    // Read from the counter the window named for it (_NET_WM_SYNC_REQUEST_COUNTER), which Qt sets
    // to the value the request carried: two round trips, made only while the width rule waits for
    // the next step of a resize.
    std::optional<bool> syncAnswered() const override;
    // The window manager sets the state before it gives the window its maximized frame and size,
    // and Qt hears of it later.
    std::optional<bool> maximized() const override;
    std::optional<bool> holdsInputFocus() const override;
    bool requestClientSize(const QSize &size) const override;
    bool requestClientGeometry(const QRect &area, const QMargins &frame) const override;
    // Asks the window manager to keep the window above others (_NET_WM_STATE_ABOVE added), without
    // taking the state away first as a change of Qt's flags would. False when there is no server.
    bool requestStaysOnTop() const;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

signals:
    // The window manager may have placed the window: it has just put it into a frame, or moved
    // that frame for the first time (weston makes the frame first and places it later, telling the
    // window nothing).
    void placed();

private:
    WId windowId() const;
    std::optional<QMargins> enclosingFrame() const;
    // The window was put into a frame: its moves are heard from now on.
    void framed(quint32 frame);
    void notePlaced();
    // The gravity the window's size hints give (XCB_GRAVITY_*).
    quint32 gravityOf(quintptr window) const;

    QWidget *m_window;
    void *m_connection = nullptr;
    quint32 m_frameExtentsAtom = 0;
    quint32 m_stateAtom = 0;
    quint32 m_aboveAtom = 0;
    quint32 m_maximizedVertAtom = 0;
    quint32 m_maximizedHorzAtom = 0;
    quint32 m_protocolsAtom = 0;
    quint32 m_syncRequestAtom = 0;
    quint32 m_syncCounterAtom = 0;
    bool m_syncRequested = false;
    // The counter value the last request asked the window to reach.
    std::optional<qint64> m_syncValue;
    // The frame the window was last put into, where it was then, and whether the window manager
    // has placed the window since.
    quint32 m_frame = 0;
    qint16 m_frameX = 0;
    qint16 m_frameY = 0;
    bool m_placed = true;
    // Width and height of the last configure event Qt was let hear; 0 before any.
    quint16 m_configuredWidth = 0;
    quint16 m_configuredHeight = 0;
};

} // namespace orvanta
