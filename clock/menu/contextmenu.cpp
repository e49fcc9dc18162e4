#include "clock/menu/contextmenu.h"

#include <QApplication>
#include <QMouseEvent>

namespace orvanta {

ContextMenu::ContextMenu(QWidget *parent)
    : QMenu(parent)
{
}

void ContextMenu::openAt(const QPoint &at)
{
    m_openedAt = at;
    m_hasBeenAway = false;
    popup(at);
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
