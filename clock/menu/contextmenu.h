#pragma once

#include <QMenu>
#include <QPoint>

class QMouseEvent;

namespace orvanta {

// What opened the menu: a click of the pointer, or something else (a screen reader's action).
enum class MenuTrigger { Pointer, Other };

// The clock's context menu. A mouse button released in it chooses an item only once the pointer
// has been away from the point the menu opened at: the menu opens with its first item under that
// point, and a click that arrives there right after the one that opened the menu (a screen
// reader's synthesized click, sent twice when its first seems to have gone nowhere) is not the
// user's choice. Keys choose as ever.
class ContextMenu final : public QMenu
{
public:
    explicit ContextMenu(QWidget *parent);

    // Opens the menu at `at` (screen coordinates), where the pointer is taken to be.
    void openAt(const QPoint &at);
    // How the next openAt was asked for; a pointer's click until said otherwise.
    void setTrigger(MenuTrigger trigger) { m_trigger = trigger; }

    // Whether a button released at `releasedAt` may choose, for a menu opened at `openedAt` whose
    // pointer has or has not been farther than `reach` from it since (Manhattan distance).
    static bool mayChoose(const QPoint &openedAt, const QPoint &releasedAt, bool hasBeenAway,
                          int reach);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool isAway(const QPoint &at) const;
    // Under Qt's wayland platform, the kind of popup the menu's surface is made as.
    void choosePopupKind();

    QPoint m_openedAt;
    bool m_hasBeenAway = false;
    MenuTrigger m_trigger = MenuTrigger::Pointer;
};

} // namespace orvanta
