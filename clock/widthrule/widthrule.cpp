#include "clock/widthrule/widthrule.h"

#include "shell/failureguard.h"
#include "shell/nativeview.h"
#include "shell/pixelscale.h"

#include <QEvent>
#include <QMargins>
#include <QRect>
#include <QLoggingCategory>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace orvanta {

namespace {

// What the rule decides, a line each: "width rests W H" (the outer size follows the rule), "width
// asks W H NEW_W", "width waits" (a pointer button is held), "width waits for a step" (of an
// interactive resize), "width unanswered" (nothing came within the answer limit), "phase NAME"
// on each change of phase. Off unless QT_LOGGING_RULES turns on orvanta.widthrule.debug.
Q_LOGGING_CATEGORY(lcWidthRule, "orvanta.widthrule", QtWarningMsg)

QString sizeText(const QSize &size)
{
    return QString::number(size.width()) + u' ' + QString::number(size.height());
}

} // namespace

using widthrule::Action;
using widthrule::Decision;
using widthrule::Observation;
using widthrule::Phase;
using widthrule::Verdict;

WidthRule::WidthRule(QWidget *window, NativeView *native)
    : QObject(window)
    , m_window(window)
    , m_native(native)
    , m_look(new QTimer(this))
{
    m_clock.start();
    m_look->setSingleShot(true);
    connect(m_look, &QTimer::timeout, this, guard(this, &WidthRule::apply));
    connect(m_native, &NativeView::changed, this, [this] {
        m_heard = true;
        m_look->start(widthrule::kLookDelayMs);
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
    m_look->start(widthrule::delayAfterChange(m_phase, m_clock.elapsed(), m_heard));
}

void WidthRule::apply()
{
    Observation seen = observe();
    Decision decision = widthrule::decide(seen, m_phase);
    if (decision.action.kind == Action::Kind::ProbePointer) {
        // Asked only when a request is to be made: taking the pointer for a moment, as the
        // question does, would take a click meant for the window manager (a double-click on the
        // title bar lost its first click), and a window that follows the rule asks nothing.
        seen.pointerGrabbed = m_native->pointerGrabbedElsewhere();
        decision = widthrule::decide(seen, m_phase);
    }
    // The step waited for is the one the window manager asked about.
    if (decision.phase.stage == Phase::Stage::WaitingForStep)
        m_native->takeSyncRequest();
    m_heard = false;
    const Phase before = std::exchange(m_phase, decision.phase);
    report(decision, before);
    act(decision.action, seen);
}

Observation WidthRule::observe() const
{
    Observation seen;
    seen.nowMs = m_clock.elapsed();
    seen.heard = m_heard;
    const QWindow *handle = m_window->windowHandle();
    seen.shown = handle != nullptr;
    seen.minimized = m_window->windowState() & Qt::WindowMinimized;
    seen.maximized = m_window->windowState() & Qt::WindowMaximized;
    seen.serverAvailable = m_native->isAvailable();
    seen.client = m_native->clientGeometry();
    seen.frame = m_native->frameExtents();
    seen.serverMaximized = m_native->maximized();
    seen.buttonHeld = m_native->pointerButtonHeld();
    seen.syncRequested = m_native->syncRequested();
    if (m_phase.stage == Phase::Stage::WaitingForStep)
        seen.syncAnswered = m_native->syncAnswered();
    seen.widgetSize = m_window->size();
    seen.widgetMostSize = m_window->maximumSize();
    if (handle) {
        seen.windowSize = handle->size();
        seen.windowPosition = handle->position();
        seen.windowFrame = handle->frameMargins();
        seen.scale = PixelScale::of(handle);
    }
    return seen;
}

void WidthRule::act(const Action &action, const Observation &seen)
{
    const PixelScale &scale = seen.scale;
    switch (action.kind) {
    case Action::Kind::Nothing:
    case Action::Kind::ProbePointer:
        return;
    case Action::Kind::LookAgain:
        m_look->start(action.delayMs);
        return;
    case Action::Kind::AskClientSize:
        if (!m_native->requestClientSize(action.size))
            m_window->resize(scale.toLogical(action.size));
        break;
    case Action::Kind::AskGeometry:
        if (action.unmaximize)
            m_window->setWindowState(m_window->windowState() & ~Qt::WindowMaximized);
        // Past Qt where the window manager tells no frame (sway, which draws its title bars on
        // the Wayland side): Qt takes a geometry asked through it for the window's at once, and
        // the face would be drawn at a size sway keeps from a tiled window, the rest of the tile
        // showing an old frame. Elsewhere through Qt, which also writes the place and size into
        // the size hints: after a restore asked past Qt, mutter now and then did nothing at the
        // next double-click on the title bar.
        if (seen.frame || !m_native->requestClientGeometry(*action.geometry, action.frame))
            m_window->setGeometry(scale.toLogical(*action.geometry));
        break;
    case Action::Kind::FollowServer:
        if (action.geometry)
            m_window->setGeometry(scale.toLogical(*action.geometry));
        else
            m_window->resize(scale.toLogical(action.size));
        break;
    }
    // The answer's time, whatever the request's own events brought.
    if (action.delayMs > 0)
        m_look->start(action.delayMs);
}

void WidthRule::report(const Decision &decision, const Phase &before) const
{
    const Verdict &said = decision.said;
    switch (said.kind) {
    case Verdict::Kind::Nothing:
        break;
    case Verdict::Kind::Rests:
        qCDebug(lcWidthRule).noquote() << "width rests" << sizeText(said.outer);
        break;
    case Verdict::Kind::Asks:
        qCDebug(lcWidthRule).noquote() << "width asks" << sizeText(said.outer) << said.width;
        break;
    case Verdict::Kind::Waits:
        qCDebug(lcWidthRule) << "width waits";
        break;
    case Verdict::Kind::WaitsForStep:
        qCDebug(lcWidthRule) << "width waits for a step";
        break;
    case Verdict::Kind::Unanswered:
        qCDebug(lcWidthRule) << "width unanswered";
        break;
    }
    const QByteArray phase = widthrule::phaseName(decision.phase);
    if (phase != widthrule::phaseName(before))
        qCDebug(lcWidthRule).noquote() << "phase" << phase;
}

} // namespace orvanta
