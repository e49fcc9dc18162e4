#include "clock/widthrule/widthrule.h"

#include "clock/widthrule/ruledsize.h"
#include "shell/failureguard.h"
#include "shell/nativewindow.h"
#include "shell/pixelscale.h"
#include "shell/testhooks.h"

#include <QEvent>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace orvanta {

namespace {

// Long enough to fall between the size events of an interactive resize, short enough to look
// immediate when it stops.
constexpr int kDelayMs = 60;
// Window managers answer a request within a few milliseconds; one that ignores a request sends
// nothing at all. Qt, too, reads what the server sent well within this on a busy machine.
constexpr int kAnswerLimitMs = 500;
// A request left unanswered is made again this many times, the first after this long, each
// later one after longer (about 12 s in all), before the size is taken as imposed: on a busy
// machine mutter under Wayland answered a window it had just restored 5 s late.
constexpr int kUnansweredRetries = 4;
constexpr int kUnansweredRetryMs = 1000;
// How long the rule gives a window manager in the middle of an interactive resize to apply the
// next step: mutter applies the last step of a drag once the window has drawn the one before,
// which on a busy machine can be well after it let go of the pointer.
constexpr int kNextStepMs = 250;

} // namespace

WidthRule::WidthRule(QWidget *window, NativeWindow *native)
    : QObject(window)
    , m_window(window)
    , m_native(native)
    , m_delay(new QTimer(this))
    , m_answerLimit(new QTimer(this))
{
    m_delay->setSingleShot(true);
    connect(m_delay, &QTimer::timeout, this, guard(this, &WidthRule::apply));
    m_answerLimit->setSingleShot(true);
    m_answerLimit->setInterval(kAnswerLimitMs);
    const auto answered = [this] {
        m_awaitingAnswer = false;
        m_unheardSize.reset();
        m_answerLimit->stop();
        schedule();
    };
    connect(m_answerLimit, &QTimer::timeout, this, [this, answered] {
        testhooks::widthRuleUnanswered();
        if (m_unanswered == kUnansweredRetries) {
            m_unanswered = 0;
            answered();
            return;
        }
        // Not a refusal yet: the next look, later than usual, asks again.
        ++m_unanswered;
        m_askedAt.reset();
        answered();
        m_delay->start(kUnansweredRetryMs * m_unanswered);
    });
    connect(m_native, &NativeWindow::changed, this, [this, answered] {
        m_unanswered = 0;
        answered();
    });
    m_window->installEventFilter(this);
}

bool WidthRule::eventFilter(QObject *watched, QEvent *event)
{
    // A window manager may resize a minimized window (mutter gives it back a size it had before);
    // the correction passed over then runs once the window is restored, which may change nothing
    // the rule would hear of otherwise.
    if (watched == m_window && event->type() == QEvent::WindowStateChange)
        schedule();
    return QObject::eventFilter(watched, event);
}

void WidthRule::schedule()
{
    m_delay->start(kDelayMs);
}

void WidthRule::apply()
{
    QWindow *handle = m_window->windowHandle();
    // A minimized window keeps the size it will be restored to; there is nothing to correct.
    if (!handle || (m_window->windowState() & Qt::WindowMinimized) || m_awaitingAnswer)
        return;
    // While a button is held the window manager may be resizing the window interactively, and
    // some apply a request made then to the wrong rectangle (mutter grew the height): the
    // correction waits for the release (and, before it asks, see pointerBusy, for the window
    // manager to let go of the pointer).
    if (m_native->pointerButtonHeld()) {
        testhooks::widthRuleWaits();
        m_delay->start(kDelayMs);
        return;
    }
    // A window manager that asked to hear when the window has drawn a step of its resize may have
    // the next step ready: a request made before it would carry the height from before it, which
    // the window manager applies after the step, and the edge not dragged would move. The step,
    // when it comes, brings the rule back sooner.
    if (m_native->takeSyncRequest()) {
        testhooks::widthRuleWaitsForStep();
        m_delay->start(kNextStepMs);
        return;
    }

    // Everything the rule compares and asks for is in the server's pixels: on a scaled desktop
    // Qt's are larger, and a size read in one and asked for in the other grows or shrinks the
    // window at every look.
    const PixelScale scale = PixelScale::of(handle);
    // The size the window really has: Qt keeps the size it asked for when the window manager's
    // answer changes nothing.
    const QSize client = m_native->clientSize().value_or(scale.toServer(handle->size()));
    // The visible frame, without the invisible resize borders some window managers add around it.
    const QMargins frame =
        m_native->frameExtents().value_or(scale.toServer(handle->frameMargins()));
    const QSize outer = client.grownBy(frame);

    // A window manager maximizing or restoring the window publishes the state, the frame and the
    // size one after the other, and on a busy machine the rule can look in between: a frame and
    // a size of two states would be taken for one. It waits, up to the answer limit, while the
    // server's state and Qt's disagree, or the window is maximized at its normal size.
    const std::optional<bool> serverMaximized = m_native->maximized();
    const bool maximized = m_window->windowState() & Qt::WindowMaximized;
    if (serverMaximized
        && (*serverMaximized != maximized || (maximized && client == m_normalClient))) {
        if (!m_stateSettles)
            m_stateSettles = QDeadlineTimer(kAnswerLimitMs);
        if (!m_stateSettles->hasExpired()) {
            testhooks::widthRuleWaits();
            m_delay->start(int(std::max<qint64>(1, m_stateSettles->remainingTime())));
            return;
        }
    }
    m_stateSettles.reset();

    // A window manager that restored the window after applying the geometry asked with the
    // restore puts back the geometry the window had before it was maximized: ask once more.
    if (const auto asked = std::exchange(m_restoreAsked, std::nullopt);
        asked && !maximized && !serverMaximized.value_or(false)) {
        if (const auto where = m_native->clientGeometry(); where && *where != *asked) {
            if (pointerBusy()) {
                m_restoreAsked = asked;
                return;
            }
            noteAsked(outer, asked->width() + frame.left() + frame.right());
            m_window->setGeometry(scale.toLogical(*asked));
            return;
        }
    }

    // A window manager that answers a request by keeping the size it had refuses the width; one
    // that answers with yet another size (a new frame, a minimum width) is asked again from there.
    if (m_askedAt) {
        if (outer == *m_askedAt)
            m_imposed = outer;
        m_askedAt.reset();
    }
    if (!scale.fits(client, m_window->size())) {
        // Qt has heard of the size, and the widget's resize event, which brings the correction
        // back, is on its way.
        if (scale.fits(client, handle->size()))
            return;
        // The server can be ahead of the events Qt has read: on a busy machine the window
        // manager's configure event may still wait to be read. Asking Qt for the size now would
        // send a place too, and openbox answered that by moving the window by its frame. The rule
        // looks again once Qt had the time to read it.
        if (m_unheardSize != client) {
            m_unheardSize = client;
            m_delay->start(kAnswerLimitMs);
            return;
        }
        if (pointerBusy())
            return;
        m_unheardSize.reset();
        // Qt kept a size the window manager did not grant. The widget, hence the face and the
        // hands, follows the window's real size. Qt sends the window manager the place along
        // with the size, and its idea of the place may lag behind a move just made (a drag from
        // a left grip): the place sent is the server's, so the window stays where it is.
        if (const auto where = m_native->clientGeometry())
            m_window->setGeometry(scale.toLogical(*where));
        else
            m_window->resize(scale.toLogical(client));
        return;
    }
    m_unheardSize.reset();
    // A frame seen while the server still says maximized is not the normal one.
    if (!maximized && !serverMaximized.value_or(false)) {
        m_normalFrame = frame;
        m_normalClient = client;
    }
    // What the window manager imposed stays until the size changes otherwise: asking again would
    // start an endless round of requests.
    if (m_imposed) {
        if (outer == *m_imposed) {
            testhooks::widthRuleRests(outer);
            return;
        }
        m_imposed.reset();
    }

    // The window's largest size is what its screens can show, and the frame must fit there too:
    // a client as tall as the screen would have its last rows under the screen's edge.
    const std::optional<QSize> ruled =
        ruledClientSize(client, frame, boundInServerPixels(m_window->maximumSize(), scale));
    if (!ruled) {
        testhooks::widthRuleRests(outer);
        return;
    }
    const int width = ruled->width() + frame.left() + frame.right();
    if (pointerBusy())
        return;
    if (m_window->windowState() & Qt::WindowMaximized) {
        // Window managers hold a maximized window at the full work area, so it becomes a normal
        // window keeping the maximized left, top and height, and the width follows the height.
        // Where the window is comes from the server: Qt may not have heard of the maximized
        // place yet, and a window manager restoring the window keeps it on the screen.
        const std::optional<QRect> where = m_native->clientGeometry();
        const QPoint clientTopLeft = where ? where->topLeft() : scale.toServer(handle->position());
        const QPoint outerTopLeft = clientTopLeft - QPoint(frame.left(), frame.top());
        const QMargins normal = m_normalFrame;
        const QRect restored(outerTopLeft.x() + normal.left(), outerTopLeft.y() + normal.top(),
                             std::max(1, width - normal.left() - normal.right()),
                             std::max(1, outer.height() - normal.top() - normal.bottom()));
        noteAsked(outer, width);
        if (m_awaitingAnswer)
            m_restoreAsked = restored;
        m_window->setWindowState(m_window->windowState() & ~Qt::WindowMaximized);
        m_window->setGeometry(scale.toLogical(restored));
        return;
    }
    noteAsked(outer, width);
    // The size alone is asked for. Qt would send its idea of the window's position too, and until
    // it has heard of the frame it takes the frame's corner for the client's: the window would
    // move by the frame's height.
    if (!m_native->requestClientSize(*ruled))
        m_window->resize(scale.toLogical(*ruled));
}

bool WidthRule::pointerBusy()
{
    // Asked only when a request is to be made: taking the pointer for a moment, as the question
    // does, would take a click meant for the window manager (a double-click on the title bar lost
    // its first click), and a window that follows the rule asks nothing.
    if (!m_native->pointerGrabbedElsewhere())
        return false;
    testhooks::widthRuleWaits();
    m_delay->start(kDelayMs);
    return true;
}

void WidthRule::noteAsked(const QSize &outer, int width)
{
    testhooks::widthRuleAsks(outer, width);
    m_askedAt = outer;
    m_awaitingAnswer = m_native->isAvailable();
    if (m_awaitingAnswer)
        m_answerLimit->start();
}

} // namespace orvanta
