#pragma once

#include "clock/widthrule/decision.h"

#include <QElapsedTimer>
#include <QObject>

class QTimer;
class QWidget;

namespace orvanta {

class NativeView;

// Keeps a top-level window's outer width at its outer height × 417 div 526. The correction runs
// shortly after the last change of size, position or frame, never inside a size event: a window
// manager applying a drag of its own would otherwise fight it, and the frame's size is only known
// once the window manager has framed the window. Where the window manager imposes another size
// (a tiled or half-screen window, a width it will not grant), the window keeps that size, without
// asking again, until the size changes otherwise.
//
// Each look reads the window (observe), leaves what to do to widthrule::decide and does it (act);
// the phase decide returns is all the rule carries from one look to the next.
class WidthRule : public QObject
{
    Q_OBJECT

public:
    // `native` tells what the window system really did with the window.
    WidthRule(QWidget *window, NativeView *native);

    // Runs the correction shortly, once the window's size has stopped changing.
    void schedule();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply();
    widthrule::Observation observe() const;
    void act(const widthrule::Action &action, const widthrule::Observation &seen);
    // Everything the rule tells of itself goes out here.
    void report(const widthrule::Decision &decision, const widthrule::Phase &before) const;

    QWidget *m_window;
    NativeView *m_native;
    QTimer *m_look;
    QElapsedTimer m_clock;
    widthrule::Phase m_phase;
    // The window system spoke of the window since the last look.
    bool m_heard = false;
};

} // namespace orvanta
