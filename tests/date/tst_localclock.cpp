// The local wall clock the tick reads: the same local date and time as the C library's at every
// second, across the changes of a zone's offset, in zones whose offsets are not whole minutes and
// in one that counts leap seconds, read second after second as the clock reads it and after jumps.

#include "clock/date/localclock.h"

#include <QDateTime>
#include <QTest>
#include <QFile>

#include <ctime>

using namespace orvanta;

// Each data row names a zone, a start in UTC, a length and a step. The test sets TZ to the zone,
// walks the stretch with one LocalClock, and compares each reading as text with localtime_r for
// the same second. TZ belongs to the whole process, so cleanup drops it after each row, also when
// the row failed or was skipped.
class TestLocalClock : public QObject
{
    Q_OBJECT

private slots:
    void readsWhatTheCLibraryReads_data();
    void readsWhatTheCLibraryReads();
    void cleanup();
};

void TestLocalClock::readsWhatTheCLibraryReads_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("step");
    // From, in UTC: a stretch read second by second, or with jumps of `step` seconds.
    QTest::newRow("Paris, summer time begins")
        << QByteArray("Europe/Paris") << "2026-03-29T00:57:30Z" << 300 << 1;
    QTest::newRow("Paris, summer time ends")
        << QByteArray("Europe/Paris") << "2026-10-25T00:57:30Z" << 300 << 1;
    QTest::newRow("Paris, across midnight and the year")
        << QByteArray("Europe/Paris") << "2026-12-31T22:58:00Z" << 240 << 1;
    // The change, at 01:00:00Z, falls between two readings: 20 steps reach 00:59:50Z and the next
    // 01:00:49Z, so local time goes from 01:59:50 to 03:00:49.
    QTest::newRow("Paris, jumps of 59 s over a change")
        << QByteArray("Europe/Paris") << "2026-03-29T00:40:10Z" << 2400 << 59;
    QTest::newRow("Paris, jumps of 61 s over a change")
        << QByteArray("Europe/Paris") << "2026-10-25T00:40:10Z" << 2400 << 61;
    QTest::newRow("Lord Howe, half an hour's change")
        << QByteArray("Australia/Lord_Howe") << "2026-04-04T14:57:00Z" << 300 << 1;
    QTest::newRow("Monrovia, an offset of odd seconds")
        << QByteArray("Africa/Monrovia") << "1971-12-31T23:58:00Z" << 240 << 1;
    // The offset of -0:44:30 ends at 00:44:30Z, 150 seconds in: local time goes from 23:59:59 on
    // the 6th to 00:44:30 on the 7th.
    QTest::newRow("Monrovia, from odd seconds to whole minutes")
        << QByteArray("Africa/Monrovia") << "1972-01-07T00:42:00Z" << 240 << 1;
    // This zone's count includes the 26 earlier leap seconds, so the start reads as 23:58:04 and
    // the leap second comes 116 seconds in, inside the 180.
    QTest::newRow("a zone counting leap seconds, over one")
        << QByteArray("right/UTC") << "2016-12-31T23:58:30Z" << 180 << 1;
    QTest::newRow("UTC, before the epoch")
        << QByteArray("UTC") << "1969-12-31T23:58:30Z" << 180 << 1;
    // Four readings, each a second short of a day after the last: 23:59:50, then 23:59:49 on the
    // next date.
    QTest::newRow("New York, days apart")
        << QByteArray("America/New_York") << "2026-01-01T04:59:50Z" << 3 * 86400 << 86399;
}

void TestLocalClock::readsWhatTheCLibraryReads()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, from);
    QFETCH(int, seconds);
    QFETCH(int, step);
    // With no zone file the C library would fall back to UTC, and the row would pass without
    // testing its zone.
    if (!QFile::exists(QStringLiteral("/usr/share/zoneinfo/") + QString::fromLatin1(zone)))
        QSKIP("no data for this zone (package tzdata)");
    qputenv("TZ", zone);
    // localtime_r need not look at TZ again by itself, so the change is applied here, before any
    // reading.
    tzset();
    const LocalClock clock;
    const qint64 start = QDateTime::fromString(from, Qt::ISODate).toSecsSinceEpoch();
    for (qint64 t = start; t <= start + seconds; t += step) {
        const time_t asked = time_t(t);
        tm expected{};
        localtime_r(&asked, &expected);
        const LocalReading got = clock.at(t, 250);
        const QString want =
            QStringLiteral("%1 %2:%3:%4.250")
                .arg(QDate(expected.tm_year + 1900, expected.tm_mon + 1, expected.tm_mday)
                         .toString(Qt::ISODate))
                .arg(expected.tm_hour)
                .arg(expected.tm_min)
                .arg(qMin(expected.tm_sec, 59));
        const QString read = QStringLiteral("%1 %2:%3:%4.%5")
                                 .arg(got.date.toString(Qt::ISODate))
                                 .arg(got.hour)
                                 .arg(got.minute)
                                 .arg(got.second)
                                 .arg(got.msec);
        if (read != want)
            QFAIL(
                qPrintable(QStringLiteral("at %1: read %2, the C library %3")
                               .arg(QDateTime::fromSecsSinceEpoch(t, Qt::UTC).toString(Qt::ISODate))
                               .arg(read, want)));
    }
}

void TestLocalClock::cleanup()
{
    qunsetenv("TZ");
    tzset();
}

QTEST_GUILESS_MAIN(TestLocalClock)
#include "tst_localclock.moc"
