#include "clock/date/weekdays.h"

#include <QLocale>

namespace orvanta {

WeekdayNames shortWeekdayNames(const QLocale &locale)
{
    WeekdayNames names;
    // Qt numbers the days from Monday = 1 to Sunday = 7.
    for (int day = 1; day <= 7; ++day)
        names[day % 7] = locale.dayName(day, QLocale::ShortFormat);
    return names;
}

const WeekdayNames &weekdayAbbreviations()
{
    static const WeekdayNames names = shortWeekdayNames(QLocale());
    return names;
}

} // namespace orvanta
