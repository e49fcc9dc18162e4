#pragma once

#include "shell/pixelscale.h"

#include <QByteArray>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

// What the width rule does at one look at its window, as a function of what it sees and of what
// it was doing: no window, no server, no clock of its own. The width rule (widthrule.h) makes the
// looks, carries out the actions and keeps the phase from one look to the next.
namespace orvanta::widthrule {

// Long enough to fall between the size events of an interactive resize, short enough to look
// immediate when it stops.
constexpr int kLookDelayMs = 60;
// Window managers answer a request within a few milliseconds; one that ignores a request sends
// nothing at all. Qt, too, reads what the server sent well within this on a busy machine.
constexpr int kAnswerLimitMs = 500;
// A request left unanswered is made again this many times, the first after this long, each later
// one after longer (about 12 s in all), before the size is taken as imposed: on a busy machine
// mutter under Wayland answered a window it had just restored 5 s late.
constexpr int kUnansweredRetries = 4;
constexpr int kUnansweredRetryMs = 1000;
// How long a window manager in the middle of an interactive resize gets to apply the next step:
// mutter applies the last step of a drag once the window has drawn the one before, which on a busy
// machine can be well after it let go of the pointer.
constexpr int kNextStepMs = 250;
// The window manager sends the next step only once the window has drawn the one before and said
// so, which a busy machine can put off well past kNextStepMs: the wait for the next step counts
// from that answer. A window whose answer cannot be read, or does not come within this, is taken
// to have answered.
constexpr int kStepDrawnLimitMs = 1000;

// What the rule sees of the window at one look, read in one go. The server's numbers are in its
// pixels, Qt's in Qt's; they differ on a scaled desktop.
struct Observation
{
    // When the look is made, in milliseconds on a monotonic clock: the phase's deadlines are on it.
    qint64 nowMs = 0;
    // The window system spoke of the window since the last look: it configured it (a real or a
    // synthetic answer to a request), gave it another frame or changed the frame's extents.
    bool heard = false;

    // The server's word; nothing where it gave none.
    bool serverAvailable = false;
    std::optional<QRect> client;
    // The visible frame, without the invisible resize borders some window managers add around it.
    std::optional<QMargins> frame;
    std::optional<bool> serverMaximized;
    bool buttonHeld = false;
    // The window manager asked to hear when the window has drawn a step of an interactive resize.
    bool syncRequested = false;
    // Whether the window has told the window manager it drew the step last asked about; read only
    // while the rule waits for the next step, nothing where it cannot be told.
    std::optional<bool> syncAnswered;
    // Whether another client holds the pointer: unknown until the rule, about to make a request,
    // asks for it (Action::Kind::ProbePointer).
    std::optional<bool> pointerGrabbed;

    // Qt's word.
    bool shown = true;
    bool minimized = false;
    bool maximized = false;
    // Qt's window: what Qt has heard of the server.
    QSize windowSize;
    QPoint windowPosition;
    QMargins windowFrame;
    // The widget, which follows Qt's window once it has handled the resize event.
    QSize widgetSize;
    // Unbounded by default, as Qt's widgets are (QWIDGETSIZE_MAX).
    QSize widgetMostSize = QSize((1 << 24) - 1, (1 << 24) - 1);
    PixelScale scale;
};

// What the rule is doing, and what it remembers of earlier looks.
struct Phase
{
    enum class Stage {
        // The width follows the height, or no width can be asked for: nothing to do.
        AtRest,
        // At a size the window manager kept when asked for another width: not asked again until
        // the size changes otherwise.
        SizeImposed,
        // Minimized (the window keeps the size it is restored to) or not shown yet.
        Hidden,
        // A pointer button is held: the window manager may be resizing the window interactively.
        WaitingForRelease,
        // The window manager may have the next step of an interactive resize ready.
        WaitingForStep,
        // Another client, a window manager still handling a drag, holds the pointer.
        WaitingForPointer,
        // The window manager is half-way through maximizing or restoring the window.
        StateSettling,
        // A request is out; the window manager's answer is due by `answerDueMs`.
        AwaitingAnswer,
        // The window manager sent nothing for `unanswered` requests in a row; the next look asks
        // again.
        Unanswered,
        // It sent nothing once more after the last retry: the size the window has is taken as
        // imposed.
        SilenceTakenAsRefusal,
        // Asked through Qt, with no server to hear an answer from.
        AskedThroughQt,
        // The server has a size Qt has not heard of: Qt gets the time to read it.
        UnheardByQt,
        // Qt's window has the server's size and its widget not yet: its resize gets time to come.
        ResizeOnItsWay,
        // The widget was given the server's size.
        FollowingServer,
    };
    Stage stage = Stage::AtRest;

    // AwaitingAnswer: when the answer is due.
    std::optional<qint64> answerDueMs;
    // WaitingForStep: until when the window gets to draw the step, and when it was seen to have
    // drawn it.
    std::optional<qint64> stepDrawnByMs;
    std::optional<qint64> stepDrawnAtMs;
    // Requests in a row the window manager sent nothing at all for.
    int unanswered = 0;
    // The outer size when a width was last asked for, until the look after the answer.
    std::optional<QSize> askedAt;
    // An outer size the window manager kept when asked for another width.
    std::optional<QSize> imposed;
    // A client size the server has and Qt's widget had not when the rule last looked.
    std::optional<QSize> unheard;
    // Until when the rule waits for the window manager to finish maximizing or restoring.
    std::optional<qint64> settledByMs;
    // The client area asked for when a maximized window was made normal, until the answer: some
    // window managers apply the restore after the new geometry and put back the old one.
    std::optional<QRect> restoreAsked;
    // The frame and the client size of the window when last seen neither maximized nor
    // minimized, by the server and by Qt: a maximized window gets that frame back, and a window
    // manager maximizing the window may publish the state before the size.
    QMargins normalFrame;
    std::optional<QSize> normalClient;
    // The window manager has shown that it refuses a request in silence: asked to make the window
    // normal, it dropped the maximized state and kept the size, saying nothing (sway). Its silence
    // is a refusal from then on.
    bool refusesInSilence = false;
};

struct Action
{
    enum class Kind {
        // Until the window or the server brings the next look.
        Nothing,
        // In `delayMs`.
        LookAgain,
        // A request is due: learn whether another client holds the pointer, and decide again.
        ProbePointer,
        // Ask for the client size `size` alone, the window left where it is.
        AskClientSize,
        // Ask for the client area `geometry`, in the frame `frame`, the window made normal first
        // when `unmaximize`.
        AskGeometry,
        // Give Qt's widget the server's client area `geometry`, or the size `size` where the server
        // told no place: Qt kept a size the window manager did not grant.
        FollowServer,
    };
    Kind kind = Kind::Nothing;
    // LookAgain; after a request, when to look for the answer (0: no look).
    int delayMs = 0;
    // In the server's pixels.
    QSize size;
    std::optional<QRect> geometry;
    // AskGeometry: the frame the window will have around `geometry`, for a window manager that
    // places the frame's corner where it is asked to.
    QMargins frame;
    bool unmaximize = false;
};

// What the rule says of a look, for whoever follows it (the trace of the tested clock).
struct Verdict
{
    enum class Kind { Nothing, Rests, Asks, Waits, WaitsForStep, Unanswered };
    Kind kind = Kind::Nothing;
    // Rests, Asks: the outer size looked at.
    QSize outer;
    // Asks: the outer width asked for.
    int width = 0;
};

struct Decision
{
    Action action;
    Phase phase;
    Verdict said;
};

// The look at the window: what to do, and the phase after it. A request is made only once
// `seen.pointerGrabbed` is known; until then the decision is to probe, with the phase unchanged.
Decision decide(const Observation &seen, const Phase &phase);

// How soon to look at a window that just changed: after kLookDelayMs, but no later than an
// answer awaited is due, unless the window system has spoken since.
int delayAfterChange(const Phase &phase, qint64 nowMs, bool heard);

// "at rest", "unanswered 2 times", ...
QByteArray phaseName(const Phase &phase);

} // namespace orvanta::widthrule
