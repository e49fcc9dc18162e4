#include "clock/hiddenticker.h"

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

    HiddenTicker::Read function()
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

} // namespace

class TestHiddenTicker : public QObject
{
    Q_OBJECT

private slots:
    void handsOnOnlyAnotherMinuteThanTheOneTold_data();
    void handsOnOnlyAnotherMinuteThanTheOneTold();
    void stopDropsReadingsNotYetTaken();
    void startsAgainAfterAStop();
};

void TestHiddenTicker::handsOnOnlyAnotherMinuteThanTheOneTold_data()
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

void TestHiddenTicker::handsOnOnlyAnotherMinuteThanTheOneTold()
{
    QFETCH(LocalReading, told);
    QFETCH(LocalReading, read);
    QFETCH(bool, handedOn);
    SetClock clock;
    clock.set(read);
    QList<LocalReading> taken;
    bool takenElsewhere = false;
    HiddenTicker *self = nullptr;
    HiddenTicker ticker(nullptr, clock.function(), [&](const LocalReading &r) {
        takenElsewhere |= QThread::currentThread() != QCoreApplication::instance()->thread();
        taken << r;
        // As the window does once it has told the minute.
        self->told(minuteOf(r));
    });
    self = &ticker;
    QVERIFY(ticker.start(minuteOf(told)));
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

void TestHiddenTicker::stopDropsReadingsNotYetTaken()
{
    SetClock clock;
    clock.set(reading(14, 10, 11, 0));
    int taken = 0;
    HiddenTicker ticker(nullptr, clock.function(), [&](const LocalReading &) { ++taken; });
    QVERIFY(ticker.start(minuteOf(reading(14, 10, 10, 0))));
    // Handed on, not yet taken: the event loop has not run.
    QVERIFY(readsAgain(clock, 1));
    ticker.stop();
    QVERIFY(!ticker.isRunning());
    QCoreApplication::processEvents();
    QCOMPARE(taken, 0);
}

void TestHiddenTicker::startsAgainAfterAStop()
{
    SetClock clock;
    clock.set(reading(14, 10, 11, 0));
    QList<LocalReading> taken;
    HiddenTicker ticker(nullptr, clock.function(), [&](const LocalReading &r) { taken << r; });
    QVERIFY(ticker.start(minuteOf(reading(14, 10, 11, 0))));
    QVERIFY(readsAgain(clock, 1));
    ticker.stop();
    QCoreApplication::processEvents();
    QVERIFY(taken.isEmpty());

    // The next start reads again, and hands on what it must.
    clock.set(reading(14, 10, 12, 0));
    QVERIFY(ticker.start(minuteOf(reading(14, 10, 11, 0))));
    QVERIFY(ticker.isRunning());
    QTRY_VERIFY(!taken.isEmpty());
    QCOMPARE(taken.first().minute, 12);
    ticker.stop();
}

QTEST_GUILESS_MAIN(TestHiddenTicker)
#include "tst_hiddenticker.moc"
