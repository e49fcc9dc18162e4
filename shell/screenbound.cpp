#include "shell/screenbound.h"

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace orvanta {

namespace {

void applyBound(QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame, once the window manager has drawn one, counts in what the screens must show: a
    // client as tall as the screen would have its last rows under the screen's edge.
    const QWindow *handle = window->windowHandle();
    const QMargins frame = handle ? handle->frameMargins() : QMargins();
    const QSize most = screen->virtualSize().shrunkBy(frame);
    window->setMaximumSize(most.expandedTo(QSize(1, 1)));
}

// Brings the bound round when the frame may have changed: the window manager frames a window
// with a move, and a new frame or a change of state comes with a move or a resize.
class BoundFollower : public QObject
{
public:
    explicit BoundFollower(QWidget *window)
        : QObject(window)
        , m_window(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window
            && (event->type() == QEvent::Move || event->type() == QEvent::Resize
                || event->type() == QEvent::WindowStateChange))
            applyBound(m_window);
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_window;
};

} // namespace

void boundToScreens(QWidget *window)
{
    applyBound(window);
    new BoundFollower(window);
    const auto follow = [window = QPointer<QWidget>(window)] {
        if (window)
            applyBound(window);
    };
    const auto watch = [window, follow](QScreen *screen) {
        QObject::connect(screen, &QScreen::virtualGeometryChanged, window, follow);
    };
    for (QScreen *screen : QGuiApplication::screens())
        watch(screen);
    QObject::connect(qGuiApp, &QGuiApplication::screenAdded, window, [watch, follow](QScreen *s) {
        watch(s);
        follow();
    });
    QObject::connect(qGuiApp, &QGuiApplication::screenRemoved, window, follow);
}

} // namespace orvanta
