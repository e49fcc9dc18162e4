#pragma once

#include <QString>

#include <array>

class QLocale;

namespace orvanta {

// Short weekday names, Sunday first.
using WeekdayNames = std::array<QString, 7>;

// The short weekday names of `locale`.
WeekdayNames shortWeekdayNames(const QLocale &locale);

// Those of the user's locale, read once, at the first call, and kept for the whole run.
const WeekdayNames &weekdayAbbreviations();

} // namespace orvanta
