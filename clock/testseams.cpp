/*
 * Reads two environment variables through which a test requests a fault or a trace of date writes.
 */
#include "clock/testseams.h"

#include <QDateTime>
#include <QFile>

namespace orvanta::testseams {

bool faultRequested(const char *where)
{
    return qgetenv("ORVANTA_TEST_FAULT") == where;
}

void dateWritten(const QDateTime &now)
{
    // Read once, at the first call; later changes have no effect.
    static const QString path = qEnvironmentVariable("ORVANTA_TEST_TRACE");
    if (path.isEmpty())
        return;
    QFile trace(path);
    if (trace.open(QIODevice::Append | QIODevice::Text))
        trace.write(now.toString(Qt::ISODate).toUtf8() + '\n');
}

} // namespace orvanta::testseams
