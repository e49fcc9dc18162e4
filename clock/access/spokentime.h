#pragma once

#include <QString>

class QLocale;
class QTime;

namespace orvanta {

// `format`, a QLocale time format, without its seconds and fractions of a second, and without the
// separator that led to them ("HH:mm:ss" gives "HH:mm"). Quoted text stays as it is.
QString withoutSeconds(const QString &format);

// The time to the minute as a screen reader speaks it: the locale's short time format, seconds
// left out where the format has them (the C locale's does).
QString spokenTime(const QTime &time, const QLocale &locale);

} // namespace orvanta
