#include "clock/access/accessibility.h"

#include "clock/access/spokentime.h"
#include "clock/date/datewindows.h"
#include "clock/handslayer.h"
#include "clock/menu/contextmenu.h"
#include "clock/umontre1.h"
#include "shell/failureguard.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QAction>
#include <QLocale>
#include <QLoggingCategory>
#include <QMenu>

namespace orvanta {

namespace {

Q_LOGGING_CATEGORY(lcAccess, "orvanta.access", QtWarningMsg)

QtMessageHandler g_nextHandler = nullptr;

// Qt gives a screen reader 100 ms to say whether it takes a key, and delivers the key itself
// after that, with a warning, and with another when the answer comes after all. A screen reader
// written in Python takes longer now and then (Orca over a right click of its own, or on a busy
// machine): nothing has failed, and the warnings are kept for whoever turns on this category's
// debug messages.
bool isSlowReaderWarning(const QString &text)
{
    return text.startsWith(u"QSpiApplication::keyEventError")
           || text.startsWith(
               u"QSpiApplication::notifyKeyboardListenerCallback with no queued key");
}

void slowReaderMessages(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg && isSlowReaderWarning(text)) {
        // Straight to the next handler: a message written from inside a handler reaches no
        // handler, and would be printed as it stands, whatever the category's rules.
        if (lcAccess().isDebugEnabled() && g_nextHandler) {
            const QMessageLogContext access(context.file, context.line, context.function,
                                            lcAccess().categoryName());
            g_nextHandler(QtDebugMsg, access,
                          QStringLiteral("the screen reader answered late for a key: ") + text);
        }
        return;
    }
    if (g_nextHandler)
        g_nextHandler(type, context, text);
}

TFmontre1 *clockOf(QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    return widget ? qobject_cast<TFmontre1 *>(widget->window()) : nullptr;
}

// The clock window: a window named by its caption, whose one child is the face. The two layers
// of the face are one picture to the user, so the one below the hands is left out.
class ClockWindowAccessible final : public QAccessibleWidget
{
public:
    explicit ClockWindowAccessible(TFmontre1 *window)
        : QAccessibleWidget(window, QAccessible::Window)
    {
    }

    int childCount() const override { return face() ? 1 : 0; }

    QAccessibleInterface *child(int index) const override
    {
        return index == 0 && face() ? QAccessible::queryAccessibleInterface(face()) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && face() && child->object() == face() ? 0 : -1;
    }

private:
    QWidget *face() const { return static_cast<TFmontre1 *>(widget())->image1; }
};

// The face: the time and the date it shows, and the way to its menu without a pointer. Its value
// is the minute of the day it tells, which changes with its name: Qt 6.4 sends a name change with
// the object where the new name belongs, which Orca cannot speak, while a value change makes Orca
// present the focused face anew.
class FaceAccessible final : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit FaceAccessible(HandsLayer *face)
        : QAccessibleWidget(face, QAccessible::Graphic)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        const TFmontre1 *clock = clockOf(widget());
        if (!clock)
            return QAccessibleWidget::text(t);
        const QDate date = clock->minuteTold().date();
        switch (t) {
        case QAccessible::Name:
            return spokenTime(clock->minuteTold().time(), QLocale());
        case QAccessible::Description:
            return clock->date().weekdayName(date) + u' ' + QString::number(date.day());
        default:
            return QAccessibleWidget::text(t);
        }
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QVariant currentValue() const override
    {
        const TFmontre1 *clock = clockOf(widget());
        if (!clock)
            return {};
        const QTime time = clock->minuteTold().time();
        return time.hour() * 60 + time.minute();
    }
    // The time is the wall clock's: a screen reader cannot set it.
    void setCurrentValue(const QVariant &) override {}
    QVariant maximumValue() const override { return 24 * 60 - 1; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

    QStringList actionNames() const override { return {showMenuAction()}; }

    void doAction(const QString &name) override
    {
        if (name != showMenuAction())
            return;
        guarded([this] {
            TFmontre1 *clock = clockOf(widget());
            if (!clock)
                return;
            // Where the hands meet: on the face at every size, whatever the pointer does.
            const QPoint centre(clock->Geometry.CenterX, clock->Geometry.CenterY);
            clock->openPopupMenu(widget()->mapToGlobal(centre), MenuTrigger::Other);
        });
    }

    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

// An item of the clock's context menu. Pressed, it does what a click does: the menu closes, then
// the item's command runs from the event loop. Qt's own menu items run the command with the menu
// still open, which would leave a menu grabbing the pointer over a minimized clock.
class MenuItemAccessible final : public QAccessibleObject, public QAccessibleActionInterface
{
public:
    explicit MenuItemAccessible(QAction *item)
        : QAccessibleObject(item)
    {
    }

    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(menu());
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? item()->text() : QString();
    }

    QRect rect() const override
    {
        return menu()->actionGeometry(item()).translated(menu()->mapToGlobal(QPoint(0, 0)));
    }

    QAccessible::Role role() const override { return QAccessible::MenuItem; }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !menu()->isVisible();
        state.disabled = !item()->isEnabled();
        state.focusable = true;
        state.focused = menu()->activeAction() == item();
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface
                   ? static_cast<QAccessibleActionInterface *>(this)
                   : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString &name) override
    {
        if (name != pressAction() || !item()->isEnabled())
            return;
        guarded([this] {
            menu()->hide();
            QMetaObject::invokeMethod(item(), &QAction::trigger, Qt::QueuedConnection);
        });
    }

    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QAction *item() const { return static_cast<QAction *>(object()); }
    QMenu *menu() const { return static_cast<QMenu *>(item()->parent()); }
};

QAccessibleInterface *clockInterfaces(const QString &, QObject *object)
{
    if (auto *window = qobject_cast<TFmontre1 *>(object))
        return new ClockWindowAccessible(window);
    if (auto *face = qobject_cast<HandsLayer *>(object); face && clockOf(face))
        return new FaceAccessible(face);
    if (auto *item = qobject_cast<QAction *>(object)) {
        // The menu is a window of its own, with the clock window as its parent.
        auto *menu = qobject_cast<QMenu *>(item->parent());
        const auto *clock = menu ? qobject_cast<TFmontre1 *>(menu->parentWidget()) : nullptr;
        if (clock && menu == clock->PopupMenu1)
            return new MenuItemAccessible(item);
    }
    return nullptr;
}

// Tells a screen reader that follows the face of its new name, and of its new description when
// the date changed too. Without one listening, this is all a minute costs.
void announceMinute(TFmontre1 &window, const QDateTime &now, QDate &dateTold)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent name(window.image1, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&name);
    QAccessibleValueChangeEvent value(window.image1, FaceAccessible(window.image1).currentValue());
    QAccessible::updateAccessibility(&value);
    if (now.date() != dateTold) {
        dateTold = now.date();
        QAccessibleEvent date(window.image1, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&date);
    }
}

} // namespace

void makeAccessible(TFmontre1 &window)
{
    static const bool installed = [] {
        QAccessible::installFactory(&clockInterfaces);
        g_nextHandler = qInstallMessageHandler(&slowReaderMessages);
        return true;
    }();
    Q_UNUSED(installed);

    QObject::connect(
        &window, &TFmontre1::minuteChanged, &window,
        [&window, dateTold = window.minuteTold().date()](const QDateTime &now) mutable {
            guarded([&] { announceMinute(window, now, dateTold); });
        });
}

} // namespace orvanta
