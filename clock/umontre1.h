#pragma once

#include <QWidget>

#include "clock/date/weekdays.h"
#include "clock/dial/dial.h"

#include <QDateTime>
#include <QPoint>
#include <QRect>

#include <functional>
#include <optional>

class QAction;
class QMenu;
class QTimer;

namespace orvanta {
class FacePicture;
class HandsOverlay;
class NativeFrame;
class WidthRule;
} // namespace orvanta

// The clock window: the face picture, the hands over it, the one-second tick and the context menu.
class TFmontre1 : public QWidget
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    // Throws EOutOfResources when no timer can be had; nothing is shown then.
    explicit TFmontre1(Clock clock = &QDateTime::currentDateTime,
                       const orvanta::WeekdayNames &weekdays = orvanta::weekdayAbbreviations());
    ~TFmontre1() override;

    // The declared outer size, by which the window is centred when first shown.
    static constexpr QSize kDeclaredOuterSize{425, 553};

    // Components, bottom of the stacking order first.
    orvanta::FacePicture *Image2 = nullptr;
    orvanta::HandsOverlay *image1 = nullptr;
    QTimer *Timer1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Fermer1 = nullptr;
    QAction *Icone1 = nullptr;
    QAction *Toujoursvisible1 = nullptr;
    QAction *Apropos1 = nullptr;

    std::optional<orvanta::Real48> LastHourAngle;
    orvanta::DialGeometry Geometry;
    orvanta::DatePositions DatePositions;

    // The local time of the minute the face shows, as the tick that reached it read it; invalid
    // before the first tick.
    const QDateTime &minuteShown() const { return m_minuteShown; }
    // The weekday the date window shows for `date`.
    const QString &weekdayName(const QDate &date) const { return m_weekdays[date.dayOfWeek() % 7]; }
    // Opens the context menu with its top-left corner at `at`, in screen coordinates.
    void openPopupMenu(const QPoint &at);

    void Timer1Timer();
    void Fermer1Click();
    void Toujoursvisible1Click();
    void Apropos1Click();
    void Icone1Click();
    void FormResize();
    void FormCreate();

signals:
    // The face reached another minute (or jumped to another time): at most once a tick, and
    // only then.
    void minuteChanged(const QDateTime &now);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void writeDate(const QDate &date);
    void aimNextTick(const QTime &now);
    void buildPopupMenu();
    void openPendingPopupMenu();

    orvanta::NativeFrame *m_native = nullptr;
    orvanta::WidthRule *m_widthRule = nullptr;
    // Where the menu opens once the window has the focus it asked for.
    std::optional<QPoint> m_pendingMenuAt;
    QTimer *m_menuFocusLimit = nullptr;

    Clock m_clock;
    orvanta::WeekdayNames m_weekdays;
    orvanta::WeekdayFont m_weekdayFont;
    QDate m_dateWritten;
    QDateTime m_minuteShown;
    QRect m_dayCell;
    QRect m_weekdayCell;
};

// The clock window, set as soon as its construction starts and cleared if it fails.
extern TFmontre1 *Fmontre1;
