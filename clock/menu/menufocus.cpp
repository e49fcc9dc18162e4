#include "clock/menu/menufocus.h"

#include "shell/failureguard.h"
#include "shell/nativeview.h"

#include <QLoggingCategory>
#include <QTimer>
#include <QWidget>

namespace orvanta {

namespace {

// What the menu does with a right click, a line each: "menu waits for the focus", "menu shown",
// "menu hidden", "menu hidden, reopens". Off unless QT_LOGGING_RULES turns on orvanta.menu.debug.
Q_LOGGING_CATEGORY(lcMenu, "orvanta.menu", QtWarningMsg)

} // namespace

MenuFocus::MenuFocus(QWidget *window, NativeView *native, Open open,
                     ApplicationActive applicationActive, int limitMs)
    : QObject(window)
    , m_window(window)
    , m_native(native)
    , m_open(std::move(open))
    , m_applicationActive(std::move(applicationActive))
    , m_limitMs(limitMs)
    , m_focusLimit(new QTimer(this))
{
    m_focusLimit->setSingleShot(true);
    m_focusLimit->setInterval(m_limitMs);
    connect(m_focusLimit, &QTimer::timeout, this, guard(this, &MenuFocus::openPending));
    // Queued: the menu opens once Qt has handled the focus too.
    connect(m_native, &NativeView::inputFocusArrived, this, guard(this, &MenuFocus::openPending),
            Qt::QueuedConnection);
}

void MenuFocus::request(const QPoint &at)
{
    if (!m_native->holdsInputFocus().value_or(true)) {
        m_pendingAt = at;
        qCDebug(lcMenu) << "menu waits for the focus";
        m_window->activateWindow();
        m_focusLimit->start();
        return;
    }
    m_pendingAt.reset();
    show(at);
}

void MenuFocus::openPending()
{
    if (!m_pendingAt)
        return;
    const QPoint at = *m_pendingAt;
    m_pendingAt.reset();
    m_focusLimit->stop();
    show(at);
}

void MenuFocus::show(const QPoint &at)
{
    m_shownAt = at;
    m_reopenLimit.setRemainingTime(m_limitMs);
    qCDebug(lcMenu) << "menu shown";
    m_open(at);
}

void MenuFocus::hidden()
{
    if (m_reopenLimit.hasExpired() || m_applicationActive()
        || !m_native->holdsInputFocus().value_or(false)) {
        qCDebug(lcMenu) << "menu hidden";
        return;
    }
    qCDebug(lcMenu) << "menu hidden, reopens";
    m_reopenLimit = QDeadlineTimer();
    QTimer::singleShot(0, this, guard([this, at = m_shownAt] { m_open(at); }));
}

} // namespace orvanta
