#include "clock/date/datewindows.h"

#include "clock/date/systemtext.h"
#include "clock/dial/dial.h"

#include <QFont>
#include <QStringList>

#include <algorithm>

namespace orvanta {

DateWindows::DateWindows(const WeekdayNames &names)
    : m_names(names)
{
    for (size_t day = 0; day < m_names.size(); ++day)
        m_weekdays[day] = datefont::layOut(m_names[day]);
    m_fontSystemLoaded = !needsFontSystem();
}

bool DateWindows::needsFontSystem() const
{
    return std::any_of(m_weekdays.begin(), m_weekdays.end(),
                       [](const std::optional<datefont::Layout> &layout) { return !layout; });
}

void DateWindows::loadFontSystem()
{
    if (m_fontSystemLoaded)
        return;
    m_fontSystemLoaded = true;
    QStringList foreign;
    for (size_t day = 0; day < m_names.size(); ++day)
        if (!m_weekdays[day])
            foreign.append(m_names[day]);
    // The picture's own default face is asked for; where it does not exist, the font system's
    // stand-in may have a taller line than the date's, hence the fitting.
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(13);
    font = systemtext::fitted(font, foreign);
    for (size_t day = 0; day < m_names.size(); ++day)
        if (!m_weekdays[day])
            m_weekdays[day] = systemtext::layOut(m_names[day], font);
}

bool DateWindows::isDue(const QDate &date, const Real48 &hourAngle) const
{
    return date != m_dateWritten || DateRedrawNeeded(m_lastHourAngle, hourAngle);
}

std::optional<DateWrite> DateWindows::due(const QDate &date, const Real48 &hourAngle)
{
    if (!isDue(date, hourAngle))
        return std::nullopt;
    loadFontSystem();
    // Qt numbers the days from Monday = 1 to Sunday = 7; the names start on Sunday.
    const datefont::Layout &weekday = *m_weekdays[size_t(date.dayOfWeek() % 7)];
    // The date font has every digit.
    datefont::Layout day =
        datefont::layOut(QString::number(date.day())).value_or(datefont::Layout{});
    // The day goes last: a weekday name long enough to reach the day window runs under the day,
    // never over it.
    return DateWrite{m_cellsWritten,
                     {DateText{QPoint(m_positions.WeekdayX, m_positions.WeekdayY), weekday},
                      DateText{QPoint(m_positions.DayX, m_positions.DayY), std::move(day)}},
                     date,
                     hourAngle};
}

void DateWindows::written(const DateWrite &write)
{
    m_lastHourAngle = write.hourAngle;
    m_dateWritten = write.date;
    m_cellsWritten.clear();
    for (const DateText &text : write.texts)
        m_cellsWritten.append(text.cell());
}

} // namespace orvanta
