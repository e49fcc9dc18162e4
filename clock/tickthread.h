#pragma once

#include "clock/date/localclock.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <array>

namespace orvanta {

// The minute a reading tells, as one number: readings of the same local date, hour and minute
// have the same one, and no others.
inline qint64 minuteOf(const LocalReading &reading)
{
    return (reading.date.toJulianDay() * 24 + reading.hour) * 60 + reading.minute;
}

// The once-a-second tick of the window, on a thread of its own, so that the window's thread
// sleeps in Qt's event loop with no timer: a wake-up a second through that loop costs more than
// everything the tick does. Every second, 5 ms after the wall clock's, the thread reads the time
// and compares the minute it tells with the one the window told last.
//
// - Hidden (nobody can see the window): only a reading of another minute (or another date) is
//   handed to the window's thread, through a queued call, for the window to write the date and
//   tell the minute.
// - Shown: while the window has lent it a way to draw (lend()), the thread draws the readings of
//   the minute told itself; every other reading is handed on. The window's thread takes the loan
//   back before it handles any event (an application event filter does it), so the thread draws
//   only while the window's thread sleeps, and never while it touches the face, the window or its
//   backing store.
//
// A reading that fails hands its failure to the application's error reporting on the window's
// thread, and the next second is read as usual.
class TickThread
{
public:
    // Called on the ticker's thread while it runs, and on no other thread meanwhile: whatever it
    // reads, the window's thread leaves alone until stop() has returned.
    using Read = std::function<LocalReading()>;
    // Called on the thread the ticker was made on, from its event loop.
    using Take = std::function<void(const LocalReading &)>;
    // Called on the ticker's thread, while lent: draws a reading of the minute told, or returns
    // false to have it handed on instead.
    using Draw = std::function<bool(const LocalReading &)>;

    enum class Mode { Hidden, Shown };

    // Reads `clock`, the window's, or where there is none calls `read`; `clock` is read on the
    // ticker's thread as `read` would be.
    TickThread(const LocalClock *clock, Read read, Take take);
    // Stops the thread.
    ~TickThread();

    TickThread(const TickThread &) = delete;
    TickThread &operator=(const TickThread &) = delete;

    // Starts the thread in `mode`, the window having told `toldMinute` (minuteOf); a running one
    // only changes its mode. False when no thread can be had: the window keeps ticking on its own
    // then.
    bool start(qint64 toldMinute, Mode mode);
    // Ends the thread at once, having let it finish a reading it is in; what it handed on and the
    // window has not taken yet is dropped. Waits for nothing else.
    void stop();
    bool isRunning() const { return m_thread.joinable(); }
    Mode mode() const { return m_mode; }
    // Hidden takes back the loan.
    void setMode(Mode mode);
    // The window told this minute, on its own thread.
    void told(qint64 minute) { m_told.store(minute, std::memory_order_relaxed); }

    // Shown and running: from now on the thread draws with `draw`, until the window's thread
    // handles an event or calls takeBack().
    void lend(Draw draw);
    // Waits for a drawing in progress to end; from then on every reading is handed on.
    void takeBack();
    bool isLent() const { return m_lent.load(std::memory_order_relaxed); }

private:
    class TakeBackFilter;

    void loop(quint64 run);
    // Sleeps until the next reading is due; false when a stop came first.
    bool sleep();
    // Whether the thread drew `reading` itself.
    bool drew(const LocalReading &reading);
    void handOn(quint64 run, const LocalReading &reading);
    // On the window's thread: the reading of run `run`, unless that run is over.
    void take(quint64 run, const LocalReading &reading);

    // What the thread uses each second first, together.
    // 0 while the thread is to go on, 1 once it is to stop; a byte on the pipe wakes it then.
    std::atomic<std::uint32_t> m_stop{0};
    std::array<int, 2> m_wake{-1, -1};
    int m_epoll = -1;
    std::atomic<qint64> m_told{0};
    // Whether every reading is handed on when not drawn (Shown), or only another minute's.
    std::atomic<bool> m_handEvery{false};
    // Set with m_draw under m_drawLock; read without it to skip the lock while nothing is lent.
    std::atomic<bool> m_lent{false};
    // Read straight, not through a function object, whose code lies elsewhere (see sleep()).
    const LocalClock *m_clock;
    Read m_read;
    Take m_take;
    // Held by the thread while it draws, and by the window's thread to lend or take back.
    std::mutex m_drawLock;
    Draw m_draw;
    // What the queued calls are made to: on the thread the ticker was made on, and gone with the
    // ticker, taking calls still queued along.
    QObject m_context;
    std::unique_ptr<TakeBackFilter> m_takeBackFilter;
    // On the window's thread only: the number of the thread's latest run, and its mode.
    quint64 m_run = 0;
    Mode m_mode = Mode::Hidden;
    std::thread m_thread;
};

} // namespace orvanta
