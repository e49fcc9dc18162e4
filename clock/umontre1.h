#pragma once

#include <QWidget>

#include "dial.h"

#include <QDateTime>
#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

class FacePicture;
class HandsOverlay;
class QAction;
class QMenu;
class QTimer;

namespace orvanta {
class NativeFrame;
class WidthRule;
}

// Short weekday names, Sunday first.
using WeekdayNames = std::array<QString, 7>;

// Read from the user's locale once, at the first call, and kept for the whole run.
const WeekdayNames &weekdayAbbreviations();

// The clock window: the face picture, the hands over it, the one-second tick and the context menu.
class TFmontre1 : public QWidget
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    // Throws EOutOfResources when no timer can be had; nothing is shown then.
    explicit TFmontre1(Clock clock = &QDateTime::currentDateTime,
                       const WeekdayNames &weekdays = weekdayAbbreviations());
    ~TFmontre1() override;

    // The declared outer size, by which the window is centred when first shown.
    static constexpr QSize kDeclaredOuterSize{425, 553};

    // Components, bottom of the stacking order first.
    FacePicture *Image2 = nullptr;
    HandsOverlay *image1 = nullptr;
    QTimer *Timer1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Fermer1 = nullptr;
    QAction *Icone1 = nullptr;
    QAction *Toujoursvisible1 = nullptr;
    QAction *Apropos1 = nullptr;

    std::optional<orvanta::Real48> LastHourAngle;
    orvanta::DialGeometry Geometry;
    orvanta::DatePositions DatePositions;

    void Timer1Timer();
    void Fermer1Click();
    void Toujoursvisible1Click();
    void Apropos1Click();
    void Icone1Click();
    void FormResize();
    void FormCreate();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void writeDate(const QDate &date);
    const QFont &dateFont();
    void aimNextTick(const QTime &now);
    void buildPopupMenu();

    orvanta::NativeFrame *m_native = nullptr;
    orvanta::WidthRule *m_widthRule = nullptr;

    Clock m_clock;
    WeekdayNames m_weekdays;
    // The names the date font cannot draw, and the font system's font for them.
    QStringList m_foreignWeekdays;
    QFont m_dateFont;
    bool m_dateFontFitted = false;
    QDate m_dateWritten;
    QRect m_dayCell;
    QRect m_weekdayCell;
};

// The clock window, set as soon as its construction starts and cleared if it fails.
extern TFmontre1 *Fmontre1;
