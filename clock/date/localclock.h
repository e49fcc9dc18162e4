#pragma once

#include <QDate>
#include <QObject>

#include <atomic>

class QDateTime;

namespace orvanta {

// One reading of the local wall clock, as a tick takes it.
struct LocalReading
{
    QDate date;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int msec = 0;

    static LocalReading of(const QDateTime &time);
    // The same local date and time as a QDateTime.
    QDateTime toDateTime() const;
};

// The local wall clock, read the cheap way once a second. QDateTime::currentDateTime() has the C
// library look at the zone's file again at every reading (a stat of /etc/localtime when TZ is
// unset); here the zone is read again only when that file, or the link to it, changes. And the C
// library's local time is asked once a local minute: offsets and their changes fall on whole
// minutes, so within a minute the local time is the system's plus the offset the minute began
// with. Where that does not hold (an offset of odd seconds, a zone that counts leap seconds) it
// is asked at every reading.
//
// now() and at() are for one thread at a time: the window's, or its ticks' thread while the
// window's reads nothing. The zone's watch, on the thread the clock lives in, may come meanwhile.
class LocalClock : public QObject
{
    Q_OBJECT

public:
    explicit LocalClock(QObject *parent = nullptr);
    ~LocalClock() override;

    LocalReading now() const;
    // The local time at `seconds` since the epoch, and `msec`.
    LocalReading at(qint64 seconds, int msec) const;

private:
    void watchZone();
    void zoneChanged();

    // The inotify descriptor watching the zone's file and its folder; -1 when TZ is set (the C
    // library never reads the zone again then) or inotify cannot be had.
    int m_zoneWatch = -1;
    // Whether the zone is to be read again at each local minute, not watched.
    bool m_zoneAskedEachMinute = false;
    // The local minute the C library was last asked about: from this second of the epoch on, for
    // 60 seconds, at this offset; none when the offset must be asked at every reading.
    mutable qint64 m_minuteStart = 0;
    mutable qint64 m_offset = 0;
    mutable bool m_minuteKnown = false;
    // The zone was read again since the last reading: the minute known is to be asked anew. Set on
    // the clock's own thread, taken by whichever thread reads.
    mutable std::atomic<bool> m_zoneChanged = false;
};

} // namespace orvanta
