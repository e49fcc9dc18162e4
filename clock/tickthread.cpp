#include "clock/tickthread.h"

#include "shell/failureguard.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <exception>
#include <system_error>
#include <utility>

#include <pthread.h>
#include <signal.h>

#if defined(__linux__)
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace orvanta {

namespace {

constexpr long kNanosecondsPerSecond = 1'000'000'000;
// As the window's timer is aimed: never at the end of the second before.
constexpr long kDelayAfterSecondNs = 5'000'000;

// When the next reading is due, on the monotonic clock: a wall clock set back or forth while the
// thread sleeps delays the reading by a second at most, as it would the window's timer.
timespec nextReading()
{
    timespec wall{};
    timespec steady{};
    clock_gettime(CLOCK_REALTIME, &wall);
    clock_gettime(CLOCK_MONOTONIC, &steady);
    steady.tv_nsec += kNanosecondsPerSecond - wall.tv_nsec + kDelayAfterSecondNs;
    while (steady.tv_nsec >= kNanosecondsPerSecond) {
        steady.tv_nsec -= kNanosecondsPerSecond;
        ++steady.tv_sec;
    }
    return steady;
}

#if defined(__linux__)
// The futex word is the atomic's one 32-bit integer.
static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t)
              && std::atomic<std::uint32_t>::is_always_lock_free);
#endif

void handOnFailure(QObject *context, std::exception_ptr failure) noexcept
{
    try {
        QMetaObject::invokeMethod(
            context, [failure] { reportHandlerFailure(failure); }, Qt::QueuedConnection);
    } catch (...) {
        // Nothing is left to tell it with; the next second is read all the same.
    }
}

} // namespace

// Installed on the application while the thread draws: the first event the window's thread
// handles, whatever it is for, takes the loan back before it is delivered.
class TickThread::TakeBackFilter : public QObject
{
public:
    explicit TakeBackFilter(TickThread &ticker)
        : m_ticker(ticker)
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *) override
    {
        m_ticker.takeBack();
        return false;
    }

private:
    TickThread &m_ticker;
};

TickThread::TickThread(const LocalClock *clock, Read read, Take take)
    : m_clock(clock)
    , m_read(std::move(read))
    , m_take(std::move(take))
{
}

TickThread::~TickThread()
{
    stop();
}

bool TickThread::start(qint64 toldMinute, Mode mode)
{
    told(toldMinute);
    if (isRunning()) {
        setMode(mode);
        return true;
    }
    const quint64 run = ++m_run;
    m_stop.store(0, std::memory_order_relaxed);
    // Made with every signal blocked, which it keeps: the termination signals go to the window's
    // thread, whose event loop hears them.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    bool started = true;
    try {
        m_thread = std::thread([this, run] { loop(run); });
    } catch (const std::system_error &) {
        started = false;
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (started)
        setMode(mode);
    return started;
}

void TickThread::setMode(Mode mode)
{
    if (mode == Mode::Hidden)
        takeBack();
    m_handEvery.store(mode == Mode::Shown, std::memory_order_relaxed);
    m_mode = mode;
#if defined(__linux__)
    // Named for what it does, for whoever looks at the process's threads.
    if (isRunning())
        pthread_setname_np(m_thread.native_handle(),
                           mode == Mode::Hidden ? "hidden tick" : "shown tick");
#endif
}

void TickThread::lend(Draw draw)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!isRunning() || m_mode != Mode::Shown || !draw || !app)
        return;
    if (!m_takeBackFilter)
        m_takeBackFilter = std::make_unique<TakeBackFilter>(*this);
    if (!isLent())
        app->installEventFilter(m_takeBackFilter.get());
    const std::lock_guard lock(m_drawLock);
    m_draw = std::move(draw);
    m_lent.store(true, std::memory_order_release);
}

void TickThread::takeBack()
{
    if (!isLent())
        return;
    {
        const std::lock_guard lock(m_drawLock);
        m_lent.store(false, std::memory_order_relaxed);
        m_draw = nullptr;
    }
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(m_takeBackFilter.get());
}

void TickThread::stop()
{
    takeBack();
    if (!m_thread.joinable())
        return;
#if defined(__linux__)
    m_stop.store(1, std::memory_order_release);
    syscall(SYS_futex, &m_stop, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
#else
    {
        const std::lock_guard lock(m_sleepLock);
        m_stop.store(1, std::memory_order_release);
    }
    m_wake.notify_one();
#endif
    m_thread.join();
}

// What runs each second is marked hot, which gathers it with the local clock's reading in a few
// lines of code of one page: after a second asleep, every page more costs a miss of the TLB.
#if defined(__linux__)
[[gnu::hot]] bool TickThread::sleep()
{
    const timespec until = nextReading();
    // Woken early for no reason, it sleeps on to the same time.
    while (m_stop.load(std::memory_order_acquire) == 0) {
        if (syscall(SYS_futex, &m_stop, FUTEX_WAIT_BITSET_PRIVATE, 0, &until, nullptr,
                    FUTEX_BITSET_MATCH_ANY)
                != 0
            && errno == ETIMEDOUT)
            return m_stop.load(std::memory_order_acquire) == 0;
    }
    return false;
}
#else
bool TickThread::sleep()
{
    const timespec until = nextReading();
    timespec steady{};
    clock_gettime(CLOCK_MONOTONIC, &steady);
    const auto due =
        std::chrono::steady_clock::now()
        + std::chrono::nanoseconds((until.tv_sec - steady.tv_sec) * kNanosecondsPerSecond
                                   + until.tv_nsec - steady.tv_nsec);
    std::unique_lock lock(m_sleepLock);
    return !m_wake.wait_until(lock, due,
                              [this] { return m_stop.load(std::memory_order_acquire) != 0; });
}
#endif

[[gnu::hot]] void TickThread::loop(quint64 run)
{
    while (sleep()) {
        try {
            const LocalReading reading = m_clock ? m_clock->now() : m_read();
            if (minuteOf(reading) == m_told.load(std::memory_order_relaxed)
                && (drew(reading) || !m_handEvery.load(std::memory_order_relaxed)))
                continue;
            handOn(run, reading);
        } catch (...) {
            handOnFailure(&m_context, std::current_exception());
        }
    }
}

[[gnu::hot]] bool TickThread::drew(const LocalReading &reading)
{
    if (!m_lent.load(std::memory_order_acquire))
        return false;
    const std::lock_guard lock(m_drawLock);
    return m_lent.load(std::memory_order_relaxed) && m_draw(reading);
}

void TickThread::handOn(quint64 run, const LocalReading &reading)
{
    QMetaObject::invokeMethod(
        &m_context, [this, run, reading] { take(run, reading); }, Qt::QueuedConnection);
}

void TickThread::take(quint64 run, const LocalReading &reading)
{
    if (run != m_run || !isRunning())
        return;
    guarded([&] { m_take(reading); });
}

} // namespace orvanta
