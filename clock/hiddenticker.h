#pragma once

#include "clock/date/localclock.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#if !defined(__linux__)
#include <condition_variable>
#include <mutex>
#endif

namespace orvanta {

// The minute a reading tells, as one number: readings of the same local date, hour and minute
// have the same one, and no others.
inline qint64 minuteOf(const LocalReading &reading)
{
    return (reading.date.toJulianDay() * 24 + reading.hour) * 60 + reading.minute;
}

// The once-a-second tick of a window nobody can see, on a thread of its own, so that the window's
// thread sleeps in Qt's event loop with no timer: a wake-up a second through that loop costs more
// than everything the tick does. Every second, 5 ms after the wall clock's, the thread reads the
// time and compares the minute it tells with the one the window told last. Only a reading of
// another minute (or another date) is handed to the window's thread, through a queued call, for
// the window to write the date and tell the minute; the thread itself touches nothing of the
// window. A reading that fails hands its failure to the application's error reporting there, and
// the next second is read as usual.
class HiddenTicker
{
public:
    // Called on the ticker's thread while it runs, and on no other thread meanwhile: whatever it
    // reads, the window's thread leaves alone until stop() has returned.
    using Read = std::function<LocalReading()>;
    // Called on the thread the ticker was made on, from its event loop.
    using MinuteReached = std::function<void(const LocalReading &)>;

    // Reads `clock`, the window's, or where there is none calls `read`; `clock` is read on the
    // ticker's thread as `read` would be.
    HiddenTicker(const LocalClock *clock, Read read, MinuteReached minuteReached);
    // Stops the thread.
    ~HiddenTicker();

    HiddenTicker(const HiddenTicker &) = delete;
    HiddenTicker &operator=(const HiddenTicker &) = delete;

    // Starts the thread, the window having told `toldMinute` (minuteOf). False when no thread can
    // be had: the window keeps ticking on its own then.
    bool start(qint64 toldMinute);
    // Ends the thread at once, having let it finish a reading it is in; what it handed on and the
    // window has not taken yet is dropped. Waits for nothing else.
    void stop();
    bool isRunning() const { return m_thread.joinable(); }
    // The window told this minute, on its own thread.
    void told(qint64 minute) { m_told.store(minute, std::memory_order_relaxed); }

private:
    void loop(quint64 run);
    // Sleeps until the next reading is due; false when a stop came first.
    bool sleep();
    // On the window's thread: the reading of run `run`, unless that run is over.
    void take(quint64 run, const LocalReading &reading);

    // What the thread uses each second first, together.
    // 0 while the thread is to go on, 1 once it is to stop. The thread sleeps on it (a futex): a
    // stop wakes it at once. A condition variable's wait runs several times the code, in a thread
    // that finds none of it cached after a second asleep; it serves where there is no futex.
    std::atomic<std::uint32_t> m_stop{0};
    std::atomic<qint64> m_told{0};
    // Read straight, not through a function object, whose code lies elsewhere (see sleep()).
    const LocalClock *m_clock;
    Read m_read;
    MinuteReached m_minuteReached;
    // What the queued calls are made to: on the thread the ticker was made on, and gone with the
    // ticker, taking calls still queued along.
    QObject m_context;
    // The number of the thread's latest run; on the window's thread only.
    quint64 m_run = 0;
    std::thread m_thread;
#if !defined(__linux__)
    std::mutex m_sleepLock;
    std::condition_variable m_wake;
#endif
};

} // namespace orvanta
