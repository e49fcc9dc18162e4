/*
 * Caps a window's maximum size at the size of the whole virtual desktop, at the call and again
 * whenever that geometry changes or a screen is added or removed.
 */
#include "shell/screenbound.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace orvanta {

namespace {

void applyBound(QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        window->setMaximumSize(screen->virtualSize());
}

} // namespace

void boundToScreens(QWidget *window)
{
    applyBound(window);
    // The guarded pointer makes a late call harmless once the window is gone.
    const auto follow = [window = QPointer<QWidget>(window)] {
        if (window)
            applyBound(window);
    };
    const auto watch = [window, follow](QScreen *screen) {
        QObject::connect(screen, &QScreen::virtualGeometryChanged, window, follow);
    };
    for (QScreen *screen : QGuiApplication::screens())
        watch(screen);
    // A screen that arrives later needs its own connection, since the loop above reaches just
    // those present at the call.
    QObject::connect(qGuiApp, &QGuiApplication::screenAdded, window, [watch, follow](QScreen *s) {
        watch(s);
        follow();
    });
    QObject::connect(qGuiApp, &QGuiApplication::screenRemoved, window, follow);
}

} // namespace orvanta
