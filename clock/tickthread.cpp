#include "clock/tickthread.h"

#include "shell/failureguard.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cerrno>
#include <ctime>
#include <exception>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#if defined(__linux__)
#include <sys/epoll.h>
#endif

namespace orvanta {

namespace {

constexpr long kNanosecondsPerSecond = 1'000'000'000;
// As the window's timer is aimed: never at the end of the second before.
constexpr long kDelayAfterSecondNs = 5'000'000;

// Milliseconds until the next reading is due, rounded up: a wall clock set back or forth while
// the thread sleeps delays the reading by a second at most, as it would the window's timer.
int msUntilNextReading()
{
    timespec wall{};
    clock_gettime(CLOCK_REALTIME, &wall);
    return int((kNanosecondsPerSecond - wall.tv_nsec + kDelayAfterSecondNs + 999'999) / 1'000'000);
}

bool setFlags(int fd)
{
    return fcntl(fd, F_SETFD, FD_CLOEXEC) == 0 && fcntl(fd, F_SETFL, O_NONBLOCK) == 0;
}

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
    for (int fd : m_wake)
        if (fd >= 0)
            close(fd);
    if (m_epoll >= 0)
        close(m_epoll);
}

bool TickThread::start(qint64 toldMinute, Mode mode)
{
    told(toldMinute);
    if (isRunning()) {
        setMode(mode);
        return true;
    }
    if (m_wake[0] < 0) {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        if (!setFlags(fds[0]) || !setFlags(fds[1])) {
            close(fds[0]);
            close(fds[1]);
            return false;
        }
        m_wake = {fds[0], fds[1]};
    }
#if defined(__linux__)
    if (m_epoll < 0) {
        m_epoll = epoll_create1(EPOLL_CLOEXEC);
        epoll_event readable{};
        readable.events = EPOLLIN;
        if (m_epoll >= 0 && epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wake[0], &readable) != 0) {
            close(m_epoll);
            m_epoll = -1;
        }
        if (m_epoll < 0)
            return false;
    }
#endif
    // A stop of the run before left its byte.
    char drained[8];
    while (read(m_wake[0], drained, sizeof drained) > 0) {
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
    m_stop.store(1, std::memory_order_release);
    const char wake = 1;
    // The pipe, never full, takes it; a thread that misses it sleeps a second at most.
    (void)!write(m_wake[1], &wake, 1);
    m_thread.join();
}

// What runs each second is marked hot, which gathers it with the local clock's reading in a few
// lines of code of one page: after a second asleep, every page more costs a miss of the TLB.
//
// It sleeps in epoll_wait() (poll() where there is no epoll), which a stop's byte on the pipe ends
// at once: libfaketime, with which the tests speed the wall clock up, scales that timeout, and
// could not scale a futex's.
[[gnu::hot]] bool TickThread::sleep()
{
    const int ms = msUntilNextReading();
    int ready;
#if defined(__linux__)
    // Its registration kept from wait to wait, epoll does less each second than poll.
    epoll_event event;
    do
        ready = epoll_wait(m_epoll, &event, 1, ms);
    while (ready < 0 && errno == EINTR);
#else
    pollfd wake{m_wake[0], POLLIN, 0};
    do
        ready = poll(&wake, 1, ms);
    while (ready < 0 && errno == EINTR);
#endif
    if (ready < 0) {
        // A poll the kernel had no memory for: the time is waited for all the same, and read.
        const timespec wait{ms / 1000, (ms % 1000) * 1'000'000L};
        nanosleep(&wait, nullptr);
    }
    return ready <= 0 && m_stop.load(std::memory_order_acquire) == 0;
}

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
