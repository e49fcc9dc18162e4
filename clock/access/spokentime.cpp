#include "clock/access/spokentime.h"

#include <QLocale>
#include <QTime>

namespace orvanta {

namespace {

bool isSecondsField(QChar c)
{
    return c == u's' || c == u'z';
}

} // namespace

QString withoutSeconds(const QString &format)
{
    QString result;
    // Where the text after the last field other than seconds starts in `result`: a seconds field
    // takes that separator away with it.
    qsizetype afterField = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == u'\'') {
            quoted = !quoted;
            result.append(c);
            // Quoted text is kept whole, so it ends the separator that a seconds field removes.
            if (!quoted)
                afterField = result.size();
        } else if (quoted || !c.isLetter()) {
            result.append(c);
        } else if (isSecondsField(c)) {
            result.truncate(afterField);
        } else {
            result.append(c);
            afterField = result.size();
        }
    }
    return result;
}

QString spokenTime(const QTime &time, const QLocale &locale)
{
    return locale.toString(time, withoutSeconds(locale.timeFormat(QLocale::ShortFormat)));
}

} // namespace orvanta
