#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QPoint>

#include <functional>
#include <optional>

class QTimer;
class QWidget;

namespace orvanta {

class NativeView;

// When the context menu comes up, as far as the keyboard focus goes. For a moment after another
// program took the keyboard focus, Qt still takes the clock for the active window, and a menu
// opened then is closed as soon as Qt lets go: the window asks for the focus first, and the menu
// opens once the server gives it, or after a limit all the same. And when the menu takes the
// keyboard, Qt may hear of the window's lost focus before it hears of the menu's, take the
// application for inactive and close the menu: a menu closed that way just after it opened, while
// the server still gives the window the focus, opens again, once.
class MenuFocus : public QObject
{
    Q_OBJECT

public:
    // Shows the menu at a point in screen coordinates.
    using Open = std::function<void(const QPoint &)>;
    // Whether Qt takes the application for active.
    using ApplicationActive = std::function<bool()>;

    // How long the menu waits for the focus it asked for, and how soon after it opened a close
    // counts as Qt's late word: window managers grant the focus within milliseconds, and by then
    // Qt has long let go of the focus it had.
    static constexpr int kLimitMs = 250;

    MenuFocus(QWidget *window, NativeView *native, Open open, ApplicationActive applicationActive,
              int limitMs = kLimitMs);

    // The user asked for the menu at `at`: it opens now, or once the window has the focus.
    void request(const QPoint &at);
    // The menu closed (connected to its aboutToHide).
    void hidden();

private:
    void openPending();
    void show(const QPoint &at);

    QWidget *m_window;
    NativeView *m_native;
    Open m_open;
    ApplicationActive m_applicationActive;
    // Where the menu opens once the window has the focus it asked for.
    std::optional<QPoint> m_pendingAt;
    int m_limitMs;
    QTimer *m_focusLimit;
    // Where the menu last opened, and until when a close that only Qt's late word of a lost focus
    // brought about opens it again.
    QPoint m_shownAt;
    QDeadlineTimer m_reopenLimit;
};

} // namespace orvanta
