#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

#include <array>

class QLocale;

namespace orvanta {

// Short weekday names, Sunday first.
using WeekdayNames = std::array<QString, 7>;

// The short weekday names of `locale`.
WeekdayNames shortWeekdayNames(const QLocale &locale);

// Those of the user's locale, read once, at the first call, and kept for the whole run.
const WeekdayNames &weekdayAbbreviations();

// The font for the weekday names the date font cannot draw (other scripts): "System" at 13
// pixels, as the picture's own text, or the plain sans-serif the font system stands in for it,
// fitted once to all those names so that the weekday does not change size from day to day.
class WeekdayFont
{
public:
    explicit WeekdayFont(const WeekdayNames &names);

    // Whether any name needs the font system; loading it costs a few megabytes and some time.
    bool needed() const { return !m_foreign.isEmpty(); }

    // The font, fitted to the names at the first call.
    const QFont &font();

private:
    QStringList m_foreign;
    QFont m_font;
    bool m_fitted = false;
};

} // namespace orvanta
