#include "clock/tickthread.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QThread>

#include <atomic>
#include <mutex>
#include <thread>

Q_DECLARE_METATYPE(orvanta::LocalReading)

using namespace orvanta;

namespace {

LocalReading reading(int day, int hour, int minute, int second)
{
    return {QDate(2026, 3, day), hour, minute, second, 5};
}

// What the ticker reads, set by the test, and how often it was read.
struct SetClock
{
    mutable std::mutex lock;
    LocalReading now;
    std::atomic<int> reads = 0;

    TickThread::Read function()
    {
        return [this] {
            std::lock_guard locked(lock);
            ++reads;
            return now;
        };
    }
    void set(const LocalReading &r)
    {
        std::lock_guard locked(lock);
        now = r;
    }
};

// Waits for the ticker's thread to read again `count` times, without running the event loop:
// what it hands on stays queued meanwhile.
[[nodiscard]] bool readsAgain(const SetClock &clock, int count)
{
    const int until = clock.reads + count;
    QDeadlineTimer deadline(10000);
    while (clock.reads < until) {
        if (deadline.hasExpired())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A drawing that counts its calls and always draws.
TickThread::Draw countingDraw(std::atomic<int> &draws)
{
    return [&draws](const LocalReading &) {
        ++draws;
        return true;
    };
}

// A ticker in its shown mode with the drawing lent, reading 10:10:30 where the window told
// 10:10, what it drew and handed on counted.
struct LentTicker
{
    SetClock clock;
    std::atomic<int> draws = 0;
    QList<LocalReading> taken;
    TickThread ticker{nullptr, clock.function(), [this](const LocalReading &r) { taken << r; }};

    [[nodiscard]] bool start()
    {
        clock.set(reading(14, 10, 10, 30));
        if (!ticker.start(minuteOf(reading(14, 10, 10, 0)), TickThread::Mode::Shown))
            return false;
        ticker.lend(countingDraw(draws));
        return ticker.isLent();
    }
};

} // namespace

class TestTickThread : public QObject
{
    Q_OBJECT

private slots:
    void handsOnOnlyAnotherMinuteThanTheOneTold_data();
    void handsOnOnlyAnotherMinuteThanTheOneTold();
    void stopDropsReadingsNotYetTaken();
    void startsAgainAfterAStop();
    void lentDrawsOnItsOwnThread_data();
    void lentDrawsOnItsOwnThread();
    void anEventTakesTheLoanBack();
    void takeBackWaitsForADrawingInProgress();
    void hiddenTakesTheLoanBack();
};

void TestTickThread::handsOnOnlyAnotherMinuteThanTheOneTold_data()
{
    QTest::addColumn<LocalReading>("told");
    QTest::addColumn<LocalReading>("read");
    QTest::addColumn<bool>("handedOn");
    QTest::newRow("same minute, other second")
        << reading(14, 10, 10, 0) << reading(14, 10, 10, 59) << false;
    QTest::newRow("next minute") << reading(14, 10, 10, 59) << reading(14, 10, 11, 0) << true;
    QTest::newRow("minute before") << reading(14, 10, 10, 0) << reading(14, 10, 9, 59) << true;
    QTest::newRow("same minute of another day")
        << reading(14, 10, 10, 0) << reading(15, 10, 10, 0) << true;
    QTest::newRow("same minute half a day on")
        << reading(14, 10, 10, 0) << reading(14, 22, 10, 0) << true;
}

void TestTickThread::handsOnOnlyAnotherMinuteThanTheOneTold()
{
    QFETCH(LocalReading, told);
    QFETCH(LocalReading, read);
    QFETCH(bool, handedOn);
    SetClock clock;
    clock.set(read);
    QList<LocalReading> taken;
    bool takenElsewhere = false;
    TickThread *self = nullptr;
    TickThread ticker(nullptr, clock.function(), [&](const LocalReading &r) {
        takenElsewhere |= QThread::currentThread() != QCoreApplication::instance()->thread();
        taken << r;
        // As the window does once it has told the minute.
        self->told(minuteOf(r));
    });
    self = &ticker;
    QVERIFY(ticker.start(minuteOf(told), TickThread::Mode::Hidden));
    QVERIFY(ticker.isRunning());

    // Two readings, and whatever they handed on taken; then two more.
    QVERIFY(readsAgain(clock, 2));
    QCoreApplication::processEvents();
    QVERIFY(readsAgain(clock, 2));
    QCoreApplication::processEvents();
    QVERIFY(!takenElsewhere);
    if (!handedOn) {
        QVERIFY(taken.isEmpty());
        return;
    }
    // Handed on until the window told that minute: once, or twice when the second reading came
    // before the first was taken; never after.
    QVERIFY(!taken.isEmpty() && taken.size() <= 2);
    for (const LocalReading &r : taken) {
        QCOMPARE(r.date, read.date);
        QCOMPARE(r.hour, read.hour);
        QCOMPARE(r.minute, read.minute);
    }
}

void TestTickThread::stopDropsReadingsNotYetTaken()
{
    SetClock clock;
    clock.set(reading(14, 10, 11, 0));
    int taken = 0;
    TickThread ticker(nullptr, clock.function(), [&](const LocalReading &) { ++taken; });
    QVERIFY(ticker.start(minuteOf(reading(14, 10, 10, 0)), TickThread::Mode::Hidden));
    // Handed on, not yet taken: the event loop has not run.
    QVERIFY(readsAgain(clock, 1));
    ticker.stop();
    QVERIFY(!ticker.isRunning());
    QCoreApplication::processEvents();
    QCOMPARE(taken, 0);
}

void TestTickThread::startsAgainAfterAStop()
{
    SetClock clock;
    clock.set(reading(14, 10, 11, 0));
    QList<LocalReading> taken;
    TickThread ticker(nullptr, clock.function(), [&](const LocalReading &r) { taken << r; });
    QVERIFY(ticker.start(minuteOf(reading(14, 10, 11, 0)), TickThread::Mode::Hidden));
    QVERIFY(readsAgain(clock, 1));
    ticker.stop();
    QCoreApplication::processEvents();
    QVERIFY(taken.isEmpty());

    // The next start reads again, and hands on what it must.
    clock.set(reading(14, 10, 12, 0));
    QVERIFY(ticker.start(minuteOf(reading(14, 10, 11, 0)), TickThread::Mode::Hidden));
    QVERIFY(ticker.isRunning());
    QTRY_VERIFY(!taken.isEmpty());
    QCOMPARE(taken.first().minute, 12);
    ticker.stop();
}

// Shown: a reading of the minute told is drawn on the ticker's thread while lent, and handed on
// otherwise; another minute, or a second the drawing declines, is always handed on.
void TestTickThread::lentDrawsOnItsOwnThread_data()
{
    QTest::addColumn<LocalReading>("read");
    QTest::addColumn<bool>("lent");
    QTest::addColumn<bool>("drawAccepts");
    QTest::addColumn<bool>("drawAsked");
    QTest::addColumn<bool>("handedOn");
    const LocalReading sameMinute = reading(14, 10, 10, 30);
    const LocalReading nextMinute = reading(14, 10, 11, 0);
    QTest::newRow("lent, same minute: drawn there") << sameMinute << true << true << true << false;
    QTest::newRow("lent, next minute: handed on") << nextMinute << true << true << false << true;
    QTest::newRow("lent, the drawing declines: handed on")
        << sameMinute << true << false << true << true;
    QTest::newRow("not lent, same minute: handed on")
        << sameMinute << false << true << false << true;
}

void TestTickThread::lentDrawsOnItsOwnThread()
{
    QFETCH(LocalReading, read);
    QFETCH(bool, lent);
    QFETCH(bool, drawAccepts);
    QFETCH(bool, drawAsked);
    QFETCH(bool, handedOn);
    SetClock clock;
    clock.set(read);
    std::atomic<int> draws = 0;
    std::atomic<bool> drawnElsewhere = false;
    QThread *const testThread = QThread::currentThread();
    QList<LocalReading> taken;
    TickThread ticker(nullptr, clock.function(), [&](const LocalReading &r) { taken << r; });
    QVERIFY(ticker.start(minuteOf(reading(14, 10, 10, 0)), TickThread::Mode::Shown));
    if (lent) {
        ticker.lend([&](const LocalReading &) {
            drawnElsewhere = drawnElsewhere || QThread::currentThread() != testThread;
            ++draws;
            return drawAccepts;
        });
        QVERIFY(ticker.isLent());
    }
    // Two readings without running the event loop, whose first event would take the loan back;
    // then whatever they handed on taken.
    QVERIFY(readsAgain(clock, 2));
    QCoreApplication::processEvents();
    ticker.stop();
    const QString seen = QString("%1 drawn, %2 handed on").arg(int(draws)).arg(taken.size());
    QVERIFY2((draws >= 2) == drawAsked && (draws == 0 || drawnElsewhere), qPrintable(seen));
    QVERIFY2(taken.isEmpty() != handedOn, qPrintable(seen));
    for (const LocalReading &r : std::as_const(taken))
        QCOMPARE(r.second, read.second);
}

void TestTickThread::anEventTakesTheLoanBack()
{
    LentTicker lent;
    QVERIFY(lent.start());
    QVERIFY(readsAgain(lent.clock, 1));

    // Any event at all that this thread handles, here one for an object of the test's own.
    QObject someObject;
    QCoreApplication::postEvent(&someObject, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    QVERIFY(!lent.ticker.isLent());
    const int drawnBefore = lent.draws;
    QTRY_VERIFY(!lent.taken.isEmpty());
    QCOMPARE(lent.draws, drawnBefore);
    QCOMPARE(lent.taken.first().second, 30);
}

void TestTickThread::takeBackWaitsForADrawingInProgress()
{
    SetClock clock;
    clock.set(reading(14, 10, 10, 30));
    std::atomic<bool> drawing = false;
    std::atomic<bool> finished = false;
    TickThread ticker(nullptr, clock.function(), [](const LocalReading &) {});
    QVERIFY(ticker.start(minuteOf(reading(14, 10, 10, 0)), TickThread::Mode::Shown));
    ticker.lend([&](const LocalReading &) {
        drawing = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        finished = true;
        return true;
    });
    QDeadlineTimer deadline(10000);
    while (!drawing && !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    QVERIFY(drawing);
    ticker.takeBack();
    QVERIFY(finished);
    QVERIFY(!ticker.isLent());
}

void TestTickThread::hiddenTakesTheLoanBack()
{
    LentTicker lent;
    QVERIFY(lent.start());
    lent.ticker.setMode(TickThread::Mode::Hidden);
    QVERIFY(!lent.ticker.isLent());
    // Hidden, the same minute is neither drawn nor handed on; a lend is refused.
    lent.ticker.lend(countingDraw(lent.draws));
    QVERIFY(!lent.ticker.isLent());
    QVERIFY(readsAgain(lent.clock, 2));
    QCoreApplication::processEvents();
    QCOMPARE(lent.draws, 0);
    QVERIFY(lent.taken.isEmpty());
}

QTEST_GUILESS_MAIN(TestTickThread)
#include "tst_tickthread.moc"
