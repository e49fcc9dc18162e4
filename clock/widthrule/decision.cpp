#include "clock/widthrule/decision.h"

#include "clock/widthrule/ruledsize.h"

#include <algorithm>
#include <utility>

namespace orvanta::widthrule {

namespace {

using Stage = Phase::Stage;

Action doing(Action::Kind kind)
{
    Action action;
    action.kind = kind;
    return action;
}

Verdict saying(Verdict::Kind kind, const QSize &outer = {}, int width = 0)
{
    Verdict said;
    said.kind = kind;
    said.outer = outer;
    said.width = width;
    return said;
}

Decision lookAgain(Phase next, Stage stage, int delayMs,
                   Verdict::Kind said = Verdict::Kind::Nothing)
{
    next.stage = stage;
    Action look = doing(Action::Kind::LookAgain);
    look.delayMs = delayMs;
    return {look, std::move(next), saying(said)};
}

// Another client holds the pointer: the window manager is still handling a drag, and a request
// now would be applied to the wrong rectangle. Looked at again shortly, with nothing asked.
Decision waitForPointer(Phase next)
{
    return lookAgain(std::move(next), Stage::WaitingForPointer, kLookDelayMs, Verdict::Kind::Waits);
}

// A request for the outer width `width`, made at the outer size `outer`: the window manager's
// answer is awaited where there is a server to hear it from.
Decision ask(const Observation &seen, Phase next, const QSize &outer, int width, Action request)
{
    next.askedAt = outer;
    if (seen.serverAvailable) {
        next.stage = Stage::AwaitingAnswer;
        next.answerDueMs = seen.nowMs + kAnswerLimitMs;
        request.delayMs = kAnswerLimitMs;
    } else {
        next.stage = Stage::AskedThroughQt;
    }
    return {request, std::move(next), saying(Verdict::Kind::Asks, outer, width)};
}

Action clientSize(const QSize &size)
{
    Action action = doing(Action::Kind::AskClientSize);
    action.size = size;
    return action;
}

Action geometry(const QRect &area, const QMargins &frame, bool unmaximize)
{
    Action action = doing(Action::Kind::AskGeometry);
    action.geometry = area;
    action.frame = frame;
    action.unmaximize = unmaximize;
    return action;
}

// Everything compared and asked for is in the server's pixels: on a scaled desktop Qt's are
// larger, and a size read in one and asked for in the other grows or shrinks the window at every
// look. Qt keeps the size it asked for when the window manager's answer changes nothing, so the
// server's size is the real one.
QSize clientOf(const Observation &seen)
{
    return seen.client ? seen.client->size() : seen.scale.toServer(seen.windowSize);
}

QMargins frameOf(const Observation &seen)
{
    return seen.frame.value_or(seen.scale.toServer(seen.windowFrame));
}

} // namespace

Decision decide(const Observation &seen, const Phase &phase)
{
    Phase next = phase;
    const Decision probe{doing(Action::Kind::ProbePointer), phase, saying(Verdict::Kind::Nothing)};

    // The window manager's word ends the wait for an answer, and whatever was put off until Qt
    // heard of the server's size starts again from there.
    if (seen.heard) {
        next.unanswered = 0;
        next.unheard.reset();
        next.answerDueMs.reset();
    } else if (phase.stage == Stage::AwaitingAnswer) {
        if (seen.nowMs < *phase.answerDueMs)
            return lookAgain(next, Stage::AwaitingAnswer, int(*phase.answerDueMs - seen.nowMs));
        next.answerDueMs.reset();
        next.unheard.reset();
        // Asked to make a maximized window normal, a window manager that took the state away and
        // left the window at the size it had, saying nothing, keeps that size: sway drops the
        // state of a tiled window and keeps the tile. Nothing to wait for or ask again; and such
        // a window manager says nothing either when it refuses later requests.
        const QSize outer = clientOf(seen).grownBy(frameOf(seen));
        const bool keptInSilence = phase.askedAt && outer == *phase.askedAt;
        const bool stateDropped = phase.restoreAsked && seen.serverMaximized == false;
        // (The look goes on from there: Qt's widget may still have to follow the server.)
        if (keptInSilence && (stateDropped || phase.refusesInSilence)) {
            next.unanswered = 0;
            next.askedAt.reset();
            next.restoreAsked.reset();
            next.imposed = outer;
            next.refusesInSilence = true;
        } else if (next.unanswered == kUnansweredRetries) {
            next.unanswered = 0;
            return lookAgain(next, Stage::SilenceTakenAsRefusal, kLookDelayMs,
                             Verdict::Kind::Unanswered);
        } else {
            // Not a refusal yet: the next look, later than usual, asks again.
            ++next.unanswered;
            next.askedAt.reset();
            return lookAgain(next, Stage::Unanswered, kUnansweredRetryMs * next.unanswered,
                             Verdict::Kind::Unanswered);
        }
    }

    // A minimized window keeps the size it will be restored to; there is nothing to correct. The
    // change of state brings the rule back.
    if (!seen.shown || seen.minimized) {
        next.stage = Stage::Hidden;
        return {doing(Action::Kind::Nothing), next, saying(Verdict::Kind::Nothing)};
    }
    // While a button is held the window manager may be resizing the window interactively, and
    // some apply a request made then to the wrong rectangle (mutter grew the height).
    if (seen.buttonHeld)
        return lookAgain(next, Stage::WaitingForRelease, kLookDelayMs, Verdict::Kind::Waits);
    // A window manager that asked to hear when the window has drawn a step of its resize may have
    // the next step ready: a request made before it would carry the height from before it, which
    // the window manager applies after the step, and the edge not dragged would move. It sends
    // that step once the window has drawn this one, so the wait counts from the window's answer.
    // The step, when it comes, brings the rule back sooner.
    if (seen.syncRequested) {
        next.stepDrawnByMs = seen.nowMs + kStepDrawnLimitMs;
        next.stepDrawnAtMs.reset();
        return lookAgain(next, Stage::WaitingForStep, kLookDelayMs, Verdict::Kind::WaitsForStep);
    }
    if (phase.stage == Stage::WaitingForStep && next.stepDrawnByMs) {
        if (!next.stepDrawnAtMs) {
            if (seen.syncAnswered == false && seen.nowMs < *next.stepDrawnByMs)
                return lookAgain(next, Stage::WaitingForStep, kLookDelayMs);
            next.stepDrawnAtMs = seen.nowMs;
        }
        if (const qint64 quietBy = *next.stepDrawnAtMs + kNextStepMs; seen.nowMs < quietBy)
            return lookAgain(next, Stage::WaitingForStep, int(quietBy - seen.nowMs));
    }
    next.stepDrawnByMs.reset();
    next.stepDrawnAtMs.reset();

    const PixelScale &scale = seen.scale;
    const QSize client = clientOf(seen);
    const QMargins frame = frameOf(seen);
    const QSize outer = client.grownBy(frame);

    // A window manager maximizing or restoring the window publishes the state, the frame and the
    // size one after the other, and the rule can look in between: a frame and a size of two states
    // would be taken for one. It waits, up to the answer limit, while the server's state and Qt's
    // disagree, or the window is maximized at its normal size.
    const bool serverMaximized = seen.serverMaximized.value_or(false);
    if (seen.serverMaximized
        && (serverMaximized != seen.maximized || (seen.maximized && client == next.normalClient))) {
        if (!next.settledByMs)
            next.settledByMs = seen.nowMs + kAnswerLimitMs;
        if (seen.nowMs < *next.settledByMs)
            return lookAgain(next, Stage::StateSettling,
                             int(std::max<qint64>(1, *next.settledByMs - seen.nowMs)),
                             Verdict::Kind::Waits);
    }
    next.settledByMs.reset();

    // A window manager that restored the window after applying the geometry asked with the restore
    // puts back the geometry the window had before it was maximized: asked once more. The size
    // asked for, granted elsewhere, is an answer: the place is the window manager's (sway centres
    // a window its user floats).
    if (const auto asked = std::exchange(next.restoreAsked, std::nullopt);
        asked && !seen.maximized && !serverMaximized && seen.client
        && seen.client->size() != asked->size()) {
        if (!seen.pointerGrabbed)
            return probe;
        if (*seen.pointerGrabbed) {
            next.restoreAsked = asked;
            return waitForPointer(next);
        }
        return ask(seen, next, outer, asked->width() + frame.left() + frame.right(),
                   geometry(*asked, frame, false));
    }

    // A window manager that answers a request by keeping the size it had refuses the width; one
    // that answers with yet another size (a new frame, a minimum width) is asked again from there.
    if (next.askedAt) {
        if (outer == *next.askedAt)
            next.imposed = outer;
        next.askedAt.reset();
    }
    if (!scale.fits(client, seen.widgetSize)) {
        // The server can be ahead of the events Qt has read: on a busy machine the window
        // manager's configure event may still wait to be read, and asking Qt for the size now
        // would send a place too (openbox moved the window by its frame). Or Qt's window has the
        // size and the widget's resize event is on its way. Either gets the time to come, and the
        // rule looks again then: waiting for the resize alone left the window stuck at a size
        // whose width did not follow its height when the resize never came (under i3, now and
        // then, after another program asked for 65535 x 65535).
        if (next.unheard != client) {
            next.unheard = client;
            return lookAgain(next,
                             scale.fits(client, seen.windowSize) ? Stage::ResizeOnItsWay
                                                                 : Stage::UnheardByQt,
                             kAnswerLimitMs);
        }
        if (!seen.pointerGrabbed)
            return probe;
        if (*seen.pointerGrabbed)
            return waitForPointer(next);
        // Qt kept a size the window manager did not grant, or its widget missed the resize. The
        // widget, hence the face and the hands, follows the window's real size. Qt sends the window
        // manager the place along with the size, and its idea of the place may lag behind a move
        // just made (a drag from a left grip): the place sent is the server's.
        next.unheard.reset();
        next.stage = Stage::FollowingServer;
        Action follow = doing(Action::Kind::FollowServer);
        follow.geometry = seen.client;
        follow.size = client;
        return {follow, next, saying(Verdict::Kind::Nothing)};
    }
    next.unheard.reset();
    // A frame seen while the server still says maximized is not the normal one.
    if (!seen.maximized && !serverMaximized) {
        next.normalFrame = frame;
        next.normalClient = client;
    }
    // What the window manager imposed stays until the size changes otherwise: asking again would
    // start an endless round of requests.
    if (next.imposed) {
        if (outer == *next.imposed) {
            next.stage = Stage::SizeImposed;
            return {doing(Action::Kind::Nothing), next, saying(Verdict::Kind::Rests, outer)};
        }
        next.imposed.reset();
    }

    // The window's largest size is what its screens can show, and the frame must fit there too:
    // a client as tall as the screen would have its last rows under the screen's edge.
    const std::optional<QSize> ruled =
        ruledClientSize(client, frame, boundInServerPixels(seen.widgetMostSize, scale));
    if (!ruled) {
        next.stage = Stage::AtRest;
        return {doing(Action::Kind::Nothing), next, saying(Verdict::Kind::Rests, outer)};
    }
    const int width = ruled->width() + frame.left() + frame.right();
    if (!seen.pointerGrabbed)
        return probe;
    if (*seen.pointerGrabbed)
        return waitForPointer(next);
    if (seen.maximized) {
        // Window managers hold a maximized window at the full work area, so it becomes a normal
        // window keeping the maximized left, top and height, and the width follows the height.
        // Where the window is comes from the server: Qt may not have heard of the maximized place
        // yet, and a window manager restoring the window keeps it on the screen.
        const QPoint clientTopLeft =
            seen.client ? seen.client->topLeft() : scale.toServer(seen.windowPosition);
        const QPoint outerTopLeft = clientTopLeft - QPoint(frame.left(), frame.top());
        const QMargins normal = next.normalFrame;
        const QRect restored(outerTopLeft.x() + normal.left(), outerTopLeft.y() + normal.top(),
                             std::max(1, width - normal.left() - normal.right()),
                             std::max(1, outer.height() - normal.top() - normal.bottom()));
        Decision asked = ask(seen, next, outer, width, geometry(restored, normal, true));
        if (asked.phase.stage == Stage::AwaitingAnswer)
            asked.phase.restoreAsked = restored;
        return asked;
    }
    // The size alone is asked for. Qt would send its idea of the window's position too, and until
    // it has heard of the frame it takes the frame's corner for the client's: the window would
    // move by the frame's height.
    return ask(seen, next, outer, width, clientSize(*ruled));
}

int delayAfterChange(const Phase &phase, qint64 nowMs, bool heard)
{
    if (heard || !phase.answerDueMs)
        return kLookDelayMs;
    return int(std::clamp<qint64>(*phase.answerDueMs - nowMs, 0, kLookDelayMs));
}

QByteArray phaseName(const Phase &phase)
{
    switch (phase.stage) {
    case Stage::AtRest:
        return "at rest";
    case Stage::SizeImposed:
        return "size imposed";
    case Stage::Hidden:
        return "hidden";
    case Stage::WaitingForRelease:
        return "waiting for the release";
    case Stage::WaitingForStep:
        return "waiting for the next step";
    case Stage::WaitingForPointer:
        return "waiting for the pointer";
    case Stage::StateSettling:
        return "state settling";
    case Stage::AwaitingAnswer:
        return "awaiting an answer";
    case Stage::Unanswered:
        return "unanswered " + QByteArray::number(phase.unanswered)
               + (phase.unanswered == 1 ? " time" : " times");
    case Stage::SilenceTakenAsRefusal:
        return "silence taken for a refusal";
    case Stage::AskedThroughQt:
        return "asked through Qt";
    case Stage::UnheardByQt:
        return "waiting for Qt to hear the size";
    case Stage::ResizeOnItsWay:
        return "waiting for the widget's resize";
    case Stage::FollowingServer:
        return "following the server's size";
    }
    return "unknown";
}

} // namespace orvanta::widthrule
