#pragma once

#include <QDeadlineTimer>
#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>

#include <optional>

class QTimer;
class QWidget;

namespace orvanta {

class NativeWindow;

// Keeps a top-level window's outer width at its outer height × 417 div 526. The correction runs
// shortly after the last change of size, position or frame, never inside a size event: a window
// manager applying a drag of its own would otherwise fight it, and the frame's size is only known
// once the window manager has framed the window. Where the window manager imposes another size
// (a tiled or half-screen window, a width it will not grant), the window keeps that size, without
// asking again, until the size changes otherwise.
class WidthRule : public QObject
{
    Q_OBJECT

public:
    // `native` tells what the window system really did with the window.
    WidthRule(QWidget *window, NativeWindow *native);

    // Runs the correction shortly, once the window's size has stopped changing.
    void schedule();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply();
    // Whether another client, a window manager still handling a drag, holds the pointer; if so the
    // rule looks again shortly, and makes no request meanwhile.
    bool pointerBusy();
    // Notes a request for `width` made at `outer`, and waits for the window manager's answer.
    void noteAsked(const QSize &outer, int width);

    QWidget *m_window;
    NativeWindow *m_native;
    QTimer *m_delay;
    // Gives up waiting for a window manager that does not answer a request at all.
    QTimer *m_answerLimit;
    // The frame of the window when neither maximized nor minimized, which a maximized window
    // gets back when its width is corrected.
    QMargins m_normalFrame;
    // The outer size when a width was last asked for, until the window manager answers.
    std::optional<QSize> m_askedAt;
    bool m_awaitingAnswer = false;
    // Requests in a row the window manager sent nothing at all for.
    int m_unanswered = 0;
    // An outer size the window manager kept when asked for another width.
    std::optional<QSize> m_imposed;
    // A client size the server has and Qt had not heard of when the rule last looked.
    std::optional<QSize> m_unheardSize;
    // The client size of the window when last seen neither maximized nor minimized: a window
    // manager maximizing the window may publish the state before it gives the window its size.
    std::optional<QSize> m_normalClient;
    // Until when the rule waits for the window manager to finish maximizing or restoring the
    // window, once it has seen the server's state and Qt's disagree.
    std::optional<QDeadlineTimer> m_stateSettles;
    // The client area asked for when a maximized window was made normal, until the answer: some
    // window managers apply the restore after the new geometry and put back the old one.
    std::optional<QRect> m_restoreAsked;
};

} // namespace orvanta
