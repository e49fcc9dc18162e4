#include "clock/date/weekdays.h"

#include "clock/date/datefont.h"
#include "clock/date/systemtext.h"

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

WeekdayFont::WeekdayFont(const WeekdayNames &names)
    // The picture's own default face is asked for; where it does not exist, the font system's
    // stand-in may have a taller line than the date's, hence the fitting.
    : m_font(QStringLiteral("MS Sans Serif"))
{
    m_font.setStyleHint(QFont::SansSerif);
    m_font.setPixelSize(13);
    for (const QString &name : names)
        if (!datefont::layOut(name))
            m_foreign.append(name);
}

const QFont &WeekdayFont::font()
{
    if (!m_fitted && !m_foreign.isEmpty())
        m_font = systemtext::fitted(m_font, m_foreign);
    m_fitted = true;
    return m_font;
}

} // namespace orvanta
