#include "clock/menu/contextmenu.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWindow>

namespace orvanta {

ContextMenu::ContextMenu(QWidget *parent)
    : QMenu(parent)
{
}

void ContextMenu::openAt(const QPoint &at)
{
    m_openedAt = at;
    m_hasBeenAway = false;
    choosePopupKind();
    popup(at);
}

void ContextMenu::choosePopupKind()
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    // A Wayland surface is a popup of its parent's, placed inside it. Qt makes the menu one that
    // grabs the pointer and keyboard, which the compositor grants only for the serial of the
    // user's click; without a click (or any input device heard of yet) it would make the menu a
    // window of its own. Opened otherwise, the menu is a popup that grabs nothing: the clock's
    // window keeps the keyboard, and Qt passes its keys to the open menu.
    create();
    QWindow *surface = windowHandle();
    if (!surface)
        return;
    const Qt::WindowType kind = m_trigger == MenuTrigger::Pointer ? Qt::Popup : Qt::ToolTip;
    surface->setFlags((surface->flags() & ~Qt::WindowType_Mask) | kind);
}

bool ContextMenu::mayChoose(const QPoint &openedAt, const QPoint &releasedAt, bool hasBeenAway,
                            int reach)
{
    return hasBeenAway || (releasedAt - openedAt).manhattanLength() > reach;
}

bool ContextMenu::isAway(const QPoint &at) const
{
    return mayChoose(m_openedAt, at, false, QApplication::startDragDistance());
}

void ContextMenu::mouseMoveEvent(QMouseEvent *event)
{
    if (isAway(event->globalPosition().toPoint()))
        m_hasBeenAway = true;
    QMenu::mouseMoveEvent(event);
}

void ContextMenu::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt keeps only the release of the click that opened the menu from choosing: a second click
    // there presses the item under it and chooses it on release. The menu stays open, as it does
    // when its opening click is released.
    if (!m_hasBeenAway && !isAway(event->globalPosition().toPoint())) {
        event->accept();
        return;
    }
    QMenu::mouseReleaseEvent(event);
}

} // namespace orvanta
