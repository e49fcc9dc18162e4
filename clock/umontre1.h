#pragma once

#include <QWidget>

#include "clock/date/localclock.h"
#include "clock/date/weekdays.h"
#include "clock/dial/dial.h"
#include "clock/menu/contextmenu.h"
#include "shell/placement.h"

#include <QDateTime>
#include <QImage>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QTimer;
class QWindow;

namespace orvanta {
class ClockFace;
struct DirectTarget;
class TickThread;
class MenuFocus;
class DateWindows;
class PictureLayer;
class HandsLayer;
class NativeWindow;
class WidthRule;
} // namespace orvanta

// The clock window: the face picture, the hands over it, the one-second tick and the context menu.
class TFmontre1 : public QWidget
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    // Throws EOutOfResources when no timer can be had; nothing is shown then. Without a clock the
    // window reads the local wall clock (orvanta::LocalClock). After the first tick, its ticks
    // read the clock on a thread of their own (orvanta::TickThread), never two at once.
    explicit TFmontre1(Clock clock = {},
                       const orvanta::WeekdayNames &weekdays = orvanta::weekdayAbbreviations());
    ~TFmontre1() override;

    // The declared outer size, by which the window is centred when first shown.
    static constexpr QSize kDeclaredOuterSize{orvanta::kDeclaredOuterWidth,
                                              orvanta::kDeclaredOuterHeight};

    // Components, bottom of the stacking order first.
    orvanta::PictureLayer *Image2 = nullptr;
    orvanta::HandsLayer *image1 = nullptr;
    QTimer *Timer1 = nullptr;
    orvanta::ContextMenu *PopupMenu1 = nullptr;
    QAction *Fermer1 = nullptr;
    QAction *Icone1 = nullptr;
    QAction *Toujoursvisible1 = nullptr;
    QAction *Apropos1 = nullptr;

    orvanta::DialGeometry Geometry;

    // What the window shows, the date as last written and the hands of the last tick; `Image2` and
    // `image1` are its two views.
    const orvanta::ClockFace &face() const { return *m_face; }
    // The date windows: what was written there, and when.
    const orvanta::DateWindows &date() const { return *m_date; }

    // The local time of the minute the face tells, as the tick that reached it read it. Before the
    // first tick, which draws the first hands up to a second after the window shows, the time
    // that tick is aimed at: a screen reader asking at once hears the minute the hands will show.
    const QDateTime &minuteTold() const { return m_minuteTold; }
    // Opens the context menu with its top-left corner at `at`, in screen coordinates, for a click
    // of the pointer there or for something else.
    void openPopupMenu(const QPoint &at, orvanta::MenuTrigger trigger);

    void Timer1Timer();
    void Fermer1Click();
    void Toujoursvisible1Click();
    void Apropos1Click();
    void Icone1Click();
    void FormResize();
    void FormCreate();

signals:
    // The face reached another minute than the one it told (or jumped to another time): at most
    // once a tick, and only then.
    void minuteChanged(const QDateTime &now);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    // The local time now, from the clock given or the wall clock.
    orvanta::LocalReading readClock() const;
    void aimNextTick(int msec);
    // What a tick does with a reading: the date, the hands (none where the window is not shown)
    // and the minute told.
    void tick(const orvanta::LocalReading &now);
    // A reading the ticks off the event loop handed to this thread: another minute, or a second
    // the thread did not draw.
    void tickTaken(const orvanta::LocalReading &now);
    // After a tick on this thread: `Timer1` stops and the next ticks come from a thread of their
    // own, which draws the hands itself while the window is shown and this thread sleeps, and
    // only reads the time while it is not shown. Where no thread can be had, or the hands cannot
    // be drawn past Qt on a shown window, `Timer1` goes on.
    void moveTicksOffLoop();
    // On the ticks' thread, while lent the drawing: the hands of `now` sent to `target`; false,
    // with nothing drawn, when the date is to be written.
    bool drawOffLoop(const orvanta::LocalReading &now, const orvanta::DirectTarget &target);
    // Ends the ticks off the event loop, if they run; whether they did. The window's thread may
    // read the clock again then.
    bool stopOffLoopTicks();
    // Shown again: the next reading comes to this thread, its tick drawing the hands.
    void resumeShownTicks();
    // The hands at these angles, handed to the face.
    void moveHands(const orvanta::ClockAngles &angles);
    void buildPopupMenu();
    // The size, in the backing store's pixels, the face is to be drawn at now.
    QSize facePixelSize() const;
    // Lays the face out again when that size changed without a resize of the widget: on a screen
    // of another scale, or a server pixel that Qt's size does not show.
    void followFacePixelSize();
    // The window manager has placed the window: where it puts a window asked for by its frame is
    // known now.
    void notePlacement();

    orvanta::NativeWindow *m_native = nullptr;
    orvanta::WidthRule *m_widthRule = nullptr;
    orvanta::MenuFocus *m_menuFocus = nullptr;

    Clock m_clock;
    orvanta::LocalClock *m_localClock = nullptr;
    std::unique_ptr<orvanta::DateWindows> m_date;
    std::unique_ptr<orvanta::ClockFace> m_face;
    // Read with the other pictures when the window is made, so that a damaged one stops the
    // start-up; every about box shows it.
    QImage m_aboutEmblem;
    QDateTime m_minuteTold;
    // The frame position (Qt's pixels) the window being shown was asked for, until the window
    // manager has placed it; and what it did with the last window asked for that way.
    std::optional<QPoint> m_askedFrame;
    std::optional<orvanta::Placement> m_placement;
    // Its date, hour and minute, which each tick compares with its own.
    QDate m_toldDate;
    int m_toldHour = -1;
    int m_toldMinute = -1;
    // The ticks off the event loop, and the native window whose exposure ends their hidden
    // mode. Last, so that the thread is stopped before anything it reads goes.
    QPointer<QWindow> m_hiddenWindow;
    std::unique_ptr<orvanta::TickThread> m_ticker;
};

// The clock window, set as soon as its construction starts and cleared if it fails.
extern TFmontre1 *Fmontre1;
