#include "shell/nativewindow.h"

#include "shell/shelllog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <utility>

#include <xcb/sync.h>
#include <xcb/xcb.h>

namespace orvanta {

namespace {

xcb_connection_t *x11Connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Replies of xcb are malloc'ed and freed by the caller.
template<typename Reply>
struct ReplyDeleter
{
    void operator()(Reply *reply) const { std::free(reply); }
};
template<typename Reply>
using ReplyPtr = std::unique_ptr<Reply, ReplyDeleter<Reply>>;

// Interns the atoms in one round trip: every request is sent before the first reply is read.
template<std::size_t N>
std::array<xcb_atom_t, N> atomsNamed(xcb_connection_t *connection,
                                     const std::array<std::string_view, N> &names)
{
    std::array<xcb_intern_atom_cookie_t, N> cookies;
    for (std::size_t i = 0; i < N; ++i)
        cookies[i] = xcb_intern_atom(connection, false, quint16(names[i].size()), names[i].data());
    std::array<xcb_atom_t, N> atoms;
    for (std::size_t i = 0; i < N; ++i) {
        const ReplyPtr<xcb_intern_atom_reply_t> atom(
            xcb_intern_atom_reply(connection, cookies[i], nullptr));
        atoms[i] = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    return atoms;
}

} // namespace

WId NativeWindow::windowId() const
{
    // The widget's own id goes stale when a change of flags gives it a new native window.
    const QWindow *handle = m_window->windowHandle();
    return handle && handle->handle() ? handle->winId() : 0;
}

NativeWindow::NativeWindow(QWidget *window)
    : NativeView(window)
    , m_window(window)
{
    auto *connection = x11Connection();
    if (!connection)
        return;
    m_connection = connection;
    const auto atoms = atomsNamed<8>(
        connection, {"_NET_FRAME_EXTENTS", "_NET_WM_STATE", "_NET_WM_STATE_ABOVE",
                     "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ", "WM_PROTOCOLS",
                     "_NET_WM_SYNC_REQUEST", "_NET_WM_SYNC_REQUEST_COUNTER"});
    m_frameExtentsAtom = atoms[0];
    m_stateAtom = atoms[1];
    m_aboveAtom = atoms[2];
    m_maximizedVertAtom = atoms[3];
    m_maximizedHorzAtom = atoms[4];
    m_protocolsAtom = atoms[5];
    m_syncRequestAtom = atoms[6];
    m_syncCounterAtom = atoms[7];
    QCoreApplication::instance()->installNativeEventFilter(this);
}

NativeWindow::~NativeWindow()
{
    if (m_connection)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool NativeWindow::isAvailable() const
{
    return m_connection && windowId();
}

namespace {

ReplyPtr<xcb_get_geometry_reply_t> geometryOf(xcb_connection_t *connection, xcb_window_t id)
{
    return ReplyPtr<xcb_get_geometry_reply_t>(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
}

} // namespace

std::optional<QSize> NativeWindow::configuredSize() const
{
    if (!isAvailable() || m_configuredWidth == 0 || m_configuredHeight == 0)
        return std::nullopt;
    return QSize(m_configuredWidth, m_configuredHeight);
}

std::optional<QRect> NativeWindow::clientGeometry() const
{
    if (!isAvailable())
        return std::nullopt;
    auto *connection = static_cast<xcb_connection_t *>(m_connection);
    const auto id = xcb_window_t(windowId());
    const auto geometry = geometryOf(connection, id);
    if (!geometry)
        return std::nullopt;
    const ReplyPtr<xcb_translate_coordinates_reply_t> onRoot(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, id, geometry->root, 0, 0), nullptr));
    if (!onRoot)
        return std::nullopt;
    return QRect(onRoot->dst_x, onRoot->dst_y, geometry->width, geometry->height);
}

std::optional<QMargins> NativeWindow::frameExtents() const
{
    if (!isAvailable() || !m_frameExtentsAtom)
        return std::nullopt;
    auto *connection = static_cast<xcb_connection_t *>(m_connection);
    const auto id = xcb_window_t(windowId());
    const ReplyPtr<xcb_get_property_reply_t> property(xcb_get_property_reply(
        connection,
        xcb_get_property(connection, false, id, m_frameExtentsAtom, XCB_ATOM_CARDINAL, 0, 4),
        nullptr));
    if (!property || property->format != 32 || xcb_get_property_value_length(property.get()) != 16)
        return std::nullopt;
    // Left, right, top, bottom.
    const auto *value = static_cast<const quint32 *>(xcb_get_property_value(property.get()));
    return QMargins(int(value[0]), int(value[2]), int(value[1]), int(value[3]));
}

std::optional<WindowFrame> NativeWindow::windowFrame() const
{
    if (const std::optional<QMargins> reported = frameExtents())
        return WindowFrame{*reported, true};
    if (const std::optional<QMargins> enclosing = enclosingFrame())
        return WindowFrame{*enclosing, false};
    return std::nullopt;
}

std::optional<QMargins> NativeWindow::enclosingFrame() const
{
    const std::optional<QRect> client = clientGeometry();
    if (!client)
        return std::nullopt;
    auto *connection = static_cast<xcb_connection_t *>(m_connection);
    auto top = xcb_window_t(windowId());
    for (;;) {
        const ReplyPtr<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, top), nullptr));
        if (!tree)
            return std::nullopt;
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
            break;
        top = tree->parent;
    }
    const auto outer = geometryOf(connection, top);
    if (!outer)
        return std::nullopt;
    // A top-level window's place is on the root, its border outside it.
    const QRect around(outer->x, outer->y, outer->width + 2 * outer->border_width,
                       outer->height + 2 * outer->border_width);
    return QMargins(client->left() - around.left(), client->top() - around.top(),
                    around.right() - client->right(), around.bottom() - client->bottom());
}

bool NativeWindow::pointerButtonHeld() const
{
    if (!isAvailable())
        return false;
    auto *connection = static_cast<xcb_connection_t *>(m_connection);
    const auto id = xcb_window_t(windowId());
    const ReplyPtr<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, id), nullptr));
    constexpr quint16 buttons = XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3;
    return pointer && (pointer->mask & buttons);
}

bool NativeWindow::pointerGrabbedElsewhere() const
{
    // A grab of our own would take the pointer from an open menu of ours.
    if (!isAvailable() || QApplication::activePopupWidget())
        return false;
    auto *connection = static_cast<xcb_connection_t *>(m_connection);
    // Asking for the pointer is the one way to learn whether another client has it; taken, it is
    // given back at once, and no event is asked for meanwhile.
    const ReplyPtr<xcb_grab_pointer_reply_t> grab(xcb_grab_pointer_reply(
        connection,
        xcb_grab_pointer(connection, false, xcb_window_t(windowId()), 0, XCB_GRAB_MODE_ASYNC,
                         XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
        nullptr));
    if (!grab)
        return false;
    if (grab->status == XCB_GRAB_STATUS_SUCCESS) {
        xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
        xcb_flush(connection);
        return false;
    }
    return grab->status == XCB_GRAB_STATUS_ALREADY_GRABBED
           || grab->status == XCB_GRAB_STATUS_FROZEN;
}

bool NativeWindow::syncRequested() const
{
    return m_syncRequested;
}

bool NativeWindow::takeSyncRequest()
{
    return std::exchange(m_syncRequested, false);
}

std::optional<bool> NativeWindow::syncAnswered() const
{
    if (!isAvailable() || !m_syncValue || !m_syncCounterAtom)
        return std::nullopt;
    auto *connection = static_cast<xcb_connection_t *>(m_connection);
    const ReplyPtr<xcb_get_property_reply_t> property(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, false, xcb_window_t(windowId()),
                                                m_syncCounterAtom, XCB_ATOM_CARDINAL, 0, 1),
                               nullptr));
    if (!property || property->format != 32 || xcb_get_property_value_length(property.get()) != 4)
        return std::nullopt;
    const auto counter =
        *static_cast<const xcb_sync_counter_t *>(xcb_get_property_value(property.get()));
    const ReplyPtr<xcb_sync_query_counter_reply_t> value(xcb_sync_query_counter_reply(
        connection, xcb_sync_query_counter(connection, counter), nullptr));
    if (!value)
        return std::nullopt;
    const qint64 reached = (qint64(value->counter_value.hi) << 32) | value->counter_value.lo;
    return reached >= *m_syncValue;
}

std::optional<bool> NativeWindow::maximized() const
{
    if (!isAvailable() || !m_stateAtom || !m_maximizedVertAtom || !m_maximizedHorzAtom)
        return std::nullopt;
    auto *connection = static_cast<xcb_connection_t *>(m_connection);
    constexpr quint32 kMostStates = 32;
    const ReplyPtr<xcb_get_property_reply_t> property(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, false, xcb_window_t(windowId()),
                                                m_stateAtom, XCB_ATOM_ATOM, 0, kMostStates),
                               nullptr));
    if (!property)
        return std::nullopt;
    if (property->format != 32)
        return false;
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(property.get()));
    const int count = xcb_get_property_value_length(property.get()) / 4;
    const auto has = [&](quint32 atom) {
        return std::find(atoms, atoms + count, atom) != atoms + count;
    };
    return has(m_maximizedVertAtom) && has(m_maximizedHorzAtom);
}

std::optional<bool> NativeWindow::holdsInputFocus() const
{
    if (!isAvailable())
        return std::nullopt;
    auto *connection = static_cast<xcb_connection_t *>(m_connection);
    const ReplyPtr<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    if (!focus)
        return std::nullopt;
    return focus->focus == xcb_window_t(windowId());
}

bool NativeWindow::requestClientSize(const QSize &size) const
{
    if (!isAvailable())
        return false;
    auto *connection = static_cast<xcb_connection_t *>(m_connection);
    const quint32 values[] = {quint32(size.width()), quint32(size.height())};
    xcb_configure_window(connection, xcb_window_t(windowId()),
                         XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    xcb_flush(connection);
    return true;
}

bool NativeWindow::requestClientGeometry(const QRect &area, const QMargins &frame) const
{
    if (!isAvailable())
        return false;
    auto *connection = static_cast<xcb_connection_t *>(m_connection);
    const auto id = xcb_window_t(windowId());
    // The place is read by the window manager according to the window's gravity (WM_NORMAL_HINTS),
    // which Qt chose when it made the window: with the north-west one the frame's corner goes
    // there.
    QPoint at = area.topLeft();
    if (gravityOf(id) == XCB_GRAVITY_NORTH_WEST)
        at -= QPoint(frame.left(), frame.top());
    const qint32 values[] = {at.x(), at.y(), area.width(), area.height()};
    xcb_configure_window(connection, id,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH
                             | XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    xcb_flush(connection);
    return true;
}

quint32 NativeWindow::gravityOf(quintptr window) const
{
    // WM_SIZE_HINTS: 18 numbers, the flags first and the gravity last, which counts only with its
    // flag; north-west without it.
    constexpr quint32 kFields = 18;
    constexpr quint32 kGravityFlag = 1U << 9;
    auto *connection = static_cast<xcb_connection_t *>(m_connection);
    const ReplyPtr<xcb_get_property_reply_t> property(xcb_get_property_reply(
        connection,
        xcb_get_property(connection, false, xcb_window_t(window), XCB_ATOM_WM_NORMAL_HINTS,
                         XCB_ATOM_WM_SIZE_HINTS, 0, kFields),
        nullptr));
    if (!property || property->format != 32
        || xcb_get_property_value_length(property.get()) != int(kFields * 4))
        return quint32(XCB_GRAVITY_NORTH_WEST);
    const auto *value = static_cast<const quint32 *>(xcb_get_property_value(property.get()));
    return (value[0] & kGravityFlag) ? value[kFields - 1] : quint32(XCB_GRAVITY_NORTH_WEST);
}

bool NativeWindow::requestStaysOnTop() const
{
    if (!isAvailable() || !m_stateAtom || !m_aboveAtom)
        return false;
    auto *connection = static_cast<xcb_connection_t *>(m_connection);
    const auto id = xcb_window_t(windowId());
    const auto geometry = geometryOf(connection, id);
    if (!geometry)
        return false;
    // The request the extended window manager hints define: to the root window, action 1 (add),
    // from an application (source 1).
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = m_stateAtom;
    message.data.data32[0] = 1;
    message.data.data32[1] = m_aboveAtom;
    message.data.data32[3] = 1;
    xcb_send_event(connection, false, geometry->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(connection);
    return true;
}

void NativeWindow::framed(quint32 frame)
{
    auto *connection = static_cast<xcb_connection_t *>(m_connection);
    m_frame = frame;
    m_placed = false;
    const auto geometry = geometryOf(connection, frame);
    m_frameX = geometry ? geometry->x : 0;
    m_frameY = geometry ? geometry->y : 0;
    // Events of a window of another client's: the server sends them to every client that asks.
    const quint32 mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, frame, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
    emit placed();
}

void NativeWindow::notePlaced()
{
    if (!std::exchange(m_placed, true))
        emit placed();
}

bool NativeWindow::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const WId id = windowId();
    if (!id)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit marks events another client sent, as window managers answer refused requests.
    switch (event->response_type & 0x7f) {
    case XCB_CONFIGURE_NOTIFY: {
        const auto *configure = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
        if (m_frame && configure->window == m_frame && configure->event == m_frame) {
            if (configure->x != m_frameX || configure->y != m_frameY)
                notePlaced();
            break;
        }
        if (configure->window != id)
            break;
        // Every size the server tells, in order with what the width rule says: whoever follows the
        // rule can tell a size a window manager gave from one the rule asked for.
        qCDebug(lcShell).nospace() << "configured " << configure->width << ' ' << configure->height;
        emit changed();
        // Some window managers grant another program's request for any size, past the window's
        // bound too. Qt would follow it, and its backing store with it, to gigabytes; it does
        // not hear of such a size, and the width rule asks for one within the bound. The slack
        // leaves the bound itself, which Qt and the window manager may round a pixel or two
        // otherwise at a fractional scale, to Qt.
        const qreal ratio = m_window->devicePixelRatio();
        const QSize most = m_window->maximumSize() * ratio;
        const int slack = 2 + int(std::ceil(ratio));
        if (configure->width > qint64(most.width()) + slack
            || configure->height > qint64(most.height()) + slack)
            return true;
        m_configuredWidth = configure->width;
        m_configuredHeight = configure->height;
        break;
    }
    case XCB_REPARENT_NOTIFY: {
        const auto *reparent = reinterpret_cast<const xcb_reparent_notify_event_t *>(event);
        if (reparent->window != id)
            break;
        if (const xcb_screen_t *screen =
                xcb_setup_roots_iterator(
                    xcb_get_setup(static_cast<xcb_connection_t *>(m_connection)))
                    .data;
            screen && reparent->parent != screen->root)
            framed(reparent->parent);
        emit changed();
        break;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto *property = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        if (property->window == id && property->atom == m_frameExtentsAtom)
            emit changed();
        break;
    }
    case XCB_CLIENT_MESSAGE: {
        const auto *client = reinterpret_cast<const xcb_client_message_event_t *>(event);
        if (client->window == id && client->format == 32 && m_protocolsAtom
            && client->type == m_protocolsAtom && m_syncRequestAtom
            && client->data.data32[0] == m_syncRequestAtom) {
            m_syncRequested = true;
            // The value to reach, low half first.
            m_syncValue = qint64((quint64(client->data.data32[3]) << 32) | client->data.data32[2]);
        }
        break;
    }
    case XCB_FOCUS_IN: {
        // Not the events a window gets only because the pointer is over it.
        const auto *focus = reinterpret_cast<const xcb_focus_in_event_t *>(event);
        if (focus->event == id && focus->detail != XCB_NOTIFY_DETAIL_POINTER)
            emit inputFocusArrived();
        break;
    }
    default:
        break;
    }
    // Qt handles every event as before.
    return false;
}

} // namespace orvanta
