#include "clock/date/localclock.h"

#include <QDateTime>
#include <QSocketNotifier>
#include <QTime>

#include <ctime>

#if defined(__linux__)
#include <sys/inotify.h>
#include <unistd.h>
#endif

namespace orvanta {

namespace {

#if defined(__linux__)
// Where the C library finds the local zone when TZ is unset, and the folder the link lives in,
// which a change of zone replaces rather than rewrites.
const char kZoneFile[] = "/etc/localtime";
const char kZoneFolder[] = "/etc";
#endif

// QDate's day number of 1970-01-01.
constexpr qint64 kJulianDayOfEpoch = 2440588;
constexpr qint64 kSecondsPerDay = 86400;

// Rounded down, for times before the epoch too.
constexpr qint64 floorDiv(qint64 a, qint64 b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

} // namespace

LocalReading LocalReading::of(const QDateTime &time)
{
    const QTime t = time.time();
    return {time.date(), t.hour(), t.minute(), t.second(), t.msec()};
}

QDateTime LocalReading::toDateTime() const
{
    return QDateTime(date, QTime(hour, minute, second, msec));
}

LocalClock::LocalClock(QObject *parent)
    : QObject(parent)
{
    tzset();
    // With TZ set the C library never reads the zone again, whatever happens to its file.
    if (qEnvironmentVariableIsSet("TZ"))
        return;
#if defined(__linux__)
    m_zoneWatch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
#endif
    if (m_zoneWatch < 0) {
        m_zoneAskedEachMinute = true;
        return;
    }
#if defined(__linux__)
    // A change of zone replaces the link in the folder; an update of the zone's data rewrites or
    // replaces the file it names.
    inotify_add_watch(m_zoneWatch, kZoneFolder,
                      IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM | IN_CLOSE_WRITE);
    watchZone();
    auto *notifier = new QSocketNotifier(m_zoneWatch, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &LocalClock::zoneChanged);
#endif
}

LocalClock::~LocalClock()
{
#if defined(__linux__)
    if (m_zoneWatch >= 0)
        ::close(m_zoneWatch);
#endif
}

void LocalClock::watchZone()
{
#if defined(__linux__)
    // Follows the link: the file watched is the zone's data. None (UTC) is no failure.
    inotify_add_watch(m_zoneWatch, kZoneFile,
                      IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF);
#endif
}

void LocalClock::zoneChanged()
{
#if defined(__linux__)
    char events[4096];
    while (::read(m_zoneWatch, events, sizeof events) > 0) {
    }
#endif
    // Another file, or a replaced one: watched anew.
    watchZone();
    // The C library's zone is its own, under its lock; the minute known is the reader's.
    tzset();
    m_zoneChanged.store(true, std::memory_order_release);
}

// Hot: read once a second, by the ticks' own thread too, whose code it joins (TickThread::sleep).
[[gnu::hot]] LocalReading LocalClock::now() const
{
    timespec wall{};
    clock_gettime(CLOCK_REALTIME, &wall);
    return at(wall.tv_sec, int(wall.tv_nsec / 1000000));
}

[[gnu::hot]] LocalReading LocalClock::at(qint64 seconds, int msec) const
{
    if (m_zoneChanged.load(std::memory_order_relaxed)
        && m_zoneChanged.exchange(false, std::memory_order_acquire))
        m_minuteKnown = false;
    if (!m_minuteKnown || seconds < m_minuteStart || seconds >= m_minuteStart + 60) {
        if (m_zoneAskedEachMinute)
            tzset();
        const time_t asked = time_t(seconds);
        tm local{};
        localtime_r(&asked, &local);
        const qint64 localSeconds = seconds + local.tm_gmtoff;
        const qint64 secondOfMinute = localSeconds - floorDiv(localSeconds, 60) * 60;
        m_minuteKnown = local.tm_gmtoff % 60 == 0 && local.tm_sec == secondOfMinute;
        if (!m_minuteKnown) {
            return {QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday), local.tm_hour,
                    local.tm_min, qMin(local.tm_sec, 59), msec};
        }
        m_minuteStart = seconds - local.tm_sec;
        m_offset = local.tm_gmtoff;
    }
    const qint64 localSeconds = seconds + m_offset;
    const qint64 day = floorDiv(localSeconds, kSecondsPerDay);
    const int secondOfDay = int(localSeconds - day * kSecondsPerDay);
    return {QDate::fromJulianDay(day + kJulianDayOfEpoch), secondOfDay / 3600,
            secondOfDay / 60 % 60, secondOfDay % 60, msec};
}

} // namespace orvanta
