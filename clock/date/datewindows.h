#pragma once

#include "clock/date/datefont.h"
#include "clock/date/weekdays.h"
#include "clock/dial/real48.h"

#include <QDate>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <array>
#include <cstdint>
#include <optional>

namespace orvanta {

// Where the date texts go, in face-picture pixels; never rescaled.
struct DatePositions
{
    std::int32_t DayX = 282;
    std::int32_t DayY = 255;
    std::int32_t WeekdayX = 234;
    std::int32_t WeekdayY = 255;

    friend bool operator==(const DatePositions &, const DatePositions &) = default;
};

// A text of the date, laid out and placed in the picture.
struct DateText
{
    QPoint at; // top-left corner of its line, in picture pixels
    datefont::Layout layout;

    // The white cell it is written on: its advance wide, the date's line high.
    QRect cell() const { return QRect(at, QSize(layout.width, datefont::kHeight)); }
};

// What a tick writes into the picture: first the cells of the texts written before are put back
// as the picture had them, so nothing of a wider earlier text survives, then the texts, in order.
struct DateWrite
{
    QList<QRect> restore;
    QList<DateText> texts;
    QDate date;
    Real48 hourAngle;
};

// The date windows of the face: the weekday names and how each is drawn, where the texts go,
// whether a tick must write them, and what was written last. The tick asks due() once a second;
// once the write has been made, written() records it, so a write that fails is made again at the
// next tick.
class DateWindows
{
public:
    // `names` are the short weekday names, Sunday first, kept for the whole run. Each is laid out
    // here, once, in the date font when it has every character of the name.
    explicit DateWindows(const WeekdayNames &names);

    // Whether some names need the font system, which costs a few megabytes and some time to load.
    bool needsFontSystem() const;
    // Loads it and lays those names out, fitted to the date's line together so that the weekday
    // does not change size from day to day. Done by the first write otherwise.
    void loadFontSystem();

    // What to write for a tick at `date` whose hour angle is `hourAngle`, or nothing: the date is
    // written on the first tick and whenever the minute has changed, or the date itself (a clock
    // set by whole days keeps its hour angle).
    std::optional<DateWrite> due(const QDate &date, const Real48 &hourAngle);
    // Whether due() would have something to write, without laying anything out.
    bool isDue(const QDate &date, const Real48 &hourAngle) const;
    void written(const DateWrite &write);

    // The weekday name the date window shows for `date`.
    const QString &weekdayName(const QDate &date) const { return m_names[date.dayOfWeek() % 7]; }

    // The hour angle of the tick that last wrote the date; none before the first write.
    const std::optional<Real48> &lastHourAngle() const { return m_lastHourAngle; }
    const DatePositions &positions() const { return m_positions; }

private:
    WeekdayNames m_names;
    // Each name laid out; empty for the names the font system draws, until it is loaded.
    std::array<std::optional<datefont::Layout>, 7> m_weekdays;
    bool m_fontSystemLoaded = false;
    DatePositions m_positions;

    std::optional<Real48> m_lastHourAngle;
    QDate m_dateWritten;
    QList<QRect> m_cellsWritten;
};

} // namespace orvanta
