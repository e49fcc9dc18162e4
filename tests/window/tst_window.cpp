#include "clock/date/datewindows.h"
#include "clock/drawing/clockface.h"
#include "clock/drawing/facerenderer.h"
#include "clock/picturelayer.h"
#include "clock/handslayer.h"
#include "clock/umontre1.h"
#include "shell/failure.h"
#include "shell/indexedbitmap.h"
#include "tests/support/boxtesting.h"
#include "tests/support/facetesting.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBackingStore>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

using namespace orvanta;

namespace {

const QColor kDateWindow(245, 243, 244);
const QRect kWeekdayWindow(QPoint(230, 253), QPoint(259, 270));
const QRect kDayWindow(QPoint(280, 253), QPoint(302, 270));

// A clock the test sets by hand. The window reads it on a thread of its own while it is hidden;
// the readings made there are counted, and may be made to fail.
struct FixedClock
{
    struct State
    {
        mutable std::mutex lock;
        QDateTime now;
        int readsOffTestThread = 0;
        int readsOnTestThread = 0;
        bool failsOffTestThread = false;
    };
    std::shared_ptr<State> state = std::make_shared<State>();

    TFmontre1::Clock function() const
    {
        return [state = state, test = std::this_thread::get_id()] {
            std::lock_guard locked(state->lock);
            if (std::this_thread::get_id() == test) {
                ++state->readsOnTestThread;
            } else {
                ++state->readsOffTestThread;
                if (state->failsOffTestThread)
                    throw EOutOfResources("Horloge illisible");
            }
            return state->now;
        };
    }
    void set(const QString &isoTime)
    {
        std::lock_guard locked(state->lock);
        state->now = QDateTime::fromString(isoTime, Qt::ISODate);
    }
    QDateTime now() const
    {
        std::lock_guard locked(state->lock);
        return state->now;
    }
    int readsOffTestThread() const
    {
        std::lock_guard locked(state->lock);
        return state->readsOffTestThread;
    }
    int readsOnTestThread() const
    {
        std::lock_guard locked(state->lock);
        return state->readsOnTestThread;
    }
    void failOffTestThread(bool fails)
    {
        std::lock_guard locked(state->lock);
        state->failsOffTestThread = fails;
    }
};

// The threads of this process named as the window's ticks off the event loop name theirs, in
// either mode.
int tickThreads(const QByteArray &name)
{
    int count = 0;
    for (const QFileInfo &task :
         QDir("/proc/self/task").entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(task.filePath() + "/comm");
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name)
            ++count;
    }
    return count;
}

int hiddenTickThreads()
{
    return tickThreads("hidden tick");
}

const WeekdayNames kNames{"dim.", "lun.", "mar.", "mer.", "jeu.", "ven.", "sam."};

QPoint along(const HandSegment &s, double fraction)
{
    return QPoint(qRound(s.From.x + (s.To.x - s.From.x) * fraction),
                  qRound(s.From.y + (s.To.y - s.From.y) * fraction));
}

QImage dateArea(const QImage &picture)
{
    return picture.copy(kWeekdayWindow.united(kDayWindow).adjusted(-8, -4, 8, 4));
}

// Thin lines may fall on either side of a rounded mid-point: look one pixel around it.
bool colourNear(const QImage &image, const QPoint &p, const QColor &colour)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (QColor(image.pixel(p + QPoint(dx, dy))) == colour)
                return true;
    return false;
}

// The window's width follows its height shortly after each size change; tests that tick wait
// until it has, or the correction would clear the hands mid-test.
void waitForSettledSize(QWidget &window)
{
    for (int i = 0; i < 20; ++i) {
        const QSize before = window.size();
        QTest::qWait(150);
        if (window.size() == before)
            return;
    }
}

// What the window's backing store holds: a tick that drew would change it.
QImage storedPixels(QWidget &window)
{
    QPaintDevice *device = window.backingStore()->paintDevice();
    return device && device->devType() == QInternal::Image ? *static_cast<QImage *>(device)
                                                           : QImage();
}

// Shows the window and draws its hands, then hides it as minimizing does (see
// minimizedTickDrawsNothingButKeepsTheDate) and waits for the next tick of its timer, which finds
// it hidden and hands the ticks to their thread: the timer stopped, the clock read there.
[[nodiscard]] bool showThenHide(TFmontre1 &window, const FixedClock &clock)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    waitForSettledSize(window);
    window.Timer1Timer();
    if (!window.face().hands())
        return false;
    window.hide();
    const int reads = clock.readsOffTestThread();
    return QTest::qWaitFor(
        [&] { return !window.Timer1->isActive() && clock.readsOffTestThread() > reads; });
}

bool hasDarkPixel(const QImage &picture, const QRect &area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(picture.pixel(x, y)) < 100)
                return true;
    return false;
}

} // namespace

class TestWindow : public QObject
{
    Q_OBJECT

private slots:
    void declaredState();
    void centredByDeclaredOuterSize();
    void noHandsAndBlankDateBeforeFirstTick();
    void handsLieWhereTheArithmeticPutsThem_data();
    void handsLieWhereTheArithmeticPutsThem();
    void nextTickWipesPreviousHands();
    void minimizedTickDrawsNothingButKeepsTheDate();
    void hiddenTicksTellTheWindowANewMinuteOrDate_data();
    void hiddenTicksTellTheWindowANewMinuteOrDate();
    void shownAgainTheTimerTicksAndTheThreadEnds();
    void destroyedWhileHiddenEndsTheThread();
    void failingHiddenReadingShowsBoxAndTicksGoOn();
    void dateWrittenOncePerMinute();
    void clockSetByWholeDaysWritesTheNewDate();
    void narrowerTextReplacesWiderOneCompletely_data();
    void narrowerTextReplacesWiderOneCompletely();
    void firstTickAtMidnightWritesDate();
    void tickIsAimedJustAfterTheSecond();
    void tickOnTimeLeavesTheTimerOnItsSecond_data();
    void tickOnTimeLeavesTheTimerOnItsSecond();
    void tickShowsWhatAFullRepaintShows_data();
    void tickShowsWhatAFullRepaintShows();
    void failingTickShowsBoxAndClockGoesOn();
    void failedConstructionClearsGlobal();
    void missingPictureFailsConstruction_data();
    void missingPictureFailsConstruction();
};

void TestWindow::declaredState()
{
    FixedClock clock;
    clock.set("2026-03-14T10:10:40");
    TFmontre1 window(clock.function(), kNames);
    QCOMPARE(Fmontre1, &window);
    QCOMPARE(window.windowTitle(), QString("Zovodivazora Orvanta"));
    QCOMPARE(window.size(), QSize(417, 526));
    QCOMPARE(window.Geometry, designDialGeometry());
    QCOMPARE(window.date().positions(), DatePositions{});
    QVERIFY(!window.date().lastHourAngle());
    QVERIFY(!window.windowIcon().isNull());
    QVERIFY(window.Timer1->isActive());
    // The face shows the 416 x 526 picture, pixel for pixel at its own size.
    QCOMPARE(testing::pictureOf(window.face().renderer()),
             readPicture(":/clock/face.bmp").convertToFormat(QImage::Format_RGB32));
    // Both layers fill the client area.
    window.layout()->activate();
    QCOMPARE(window.Image2->geometry(), window.rect());
    QCOMPARE(window.image1->geometry(), window.rect());
}

void TestWindow::centredByDeclaredOuterSize()
{
    FixedClock clock;
    clock.set("2026-03-14T10:10:40");
    TFmontre1 window(clock.function(), kNames);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(window.pos(), QPoint(screen.x() + qMax(0, (screen.width() - 425) / 2),
                                  screen.y() + qMax(0, (screen.height() - 553) / 2)));
}

void TestWindow::noHandsAndBlankDateBeforeFirstTick()
{
    FixedClock clock;
    clock.set("2026-03-14T10:10:40");
    TFmontre1 window(clock.function(), kNames);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!window.face().hands());
    const QImage shown = window.grab().toImage();
    QCOMPARE(QColor(shown.pixel(240, 262)), kDateWindow);
    QCOMPARE(QColor(shown.pixel(290, 262)), kDateWindow);
}

void TestWindow::handsLieWhereTheArithmeticPutsThem_data()
{
    QTest::addColumn<QSize>("clientSize");
    QTest::addColumn<QString>("time");
    QTest::newRow("design size, 10:10:40") << QSize(417, 526) << "2026-03-14T10:10:40";
    QTest::newRow("widened, 03:40:15") << QSize(430, 526) << "2026-03-14T03:40:15";
    QTest::newRow("small, 20:35:50") << QSize(238, 300) << "2026-03-14T20:35:50";
    QTest::newRow("large, 07:22:05") << QSize(793, 1000) << "2026-03-14T07:22:05";
}

void TestWindow::handsLieWhereTheArithmeticPutsThem()
{
    QFETCH(QSize, clientSize);
    QFETCH(QString, time);
    FixedClock clock;
    clock.set(time);
    TFmontre1 window(clock.function(), kNames);
    window.resize(clientSize);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    waitForSettledSize(window);
    QCOMPARE(window.Geometry, ScaleDialGeometry(window.width(), window.height()));

    window.Timer1Timer();
    const QImage shown = window.grab().toImage();
    const QTime t = QTime::fromString(time.mid(11), "HH:mm:ss");
    const HandSegments s =
        BuildHandSegments(window.Geometry, ComputeClockAngles(t.hour(), t.minute(), t.second()));

    const auto colourAt = [&](const QPoint &p) { return QColor(shown.pixel(p)); };
    // Thick hands between the centre and their yellow marks, the second hand beyond the others.
    QCOMPARE(colourAt(along(s[2], 0.3)), QColor(Qt::black));
    QCOMPARE(colourAt(along(s[3], 0.3)), QColor(Qt::black));
    QCOMPARE(colourAt(along(s[0], 0.7)), QColor(Qt::black));
    QCOMPARE(colourAt(QPoint(s[1].To.x, s[1].To.y)), QColor(Qt::black));
    QVERIFY(colourNear(shown, along(s[1], 0.95), Qt::black));
    QVERIFY(colourNear(shown, along(s[4], 0.5), Qt::yellow));
    QVERIFY(colourNear(shown, along(s[5], 0.5), Qt::yellow));
    // Nothing is drawn beyond the second hand's tip.
    const QPoint beyond = along(s[1], 1.15);
    if (window.rect().contains(beyond))
        QCOMPARE(colourAt(beyond), QColor(window.Image2->grab().toImage().pixel(beyond)));
}

void TestWindow::nextTickWipesPreviousHands()
{
    FixedClock clock;
    clock.set("2026-03-14T10:10:40");
    TFmontre1 window(clock.function(), kNames);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    waitForSettledSize(window);
    window.Timer1Timer();
    const HandSegment oldSecond = (*window.face().hands())[1];
    clock.set("2026-03-14T10:10:41");
    window.Timer1Timer();

    const QImage shown = window.grab().toImage();
    const QImage face = window.Image2->grab().toImage();
    const QPoint p = along(oldSecond, 0.9);
    QCOMPARE(QColor(shown.pixel(p)), QColor(face.pixel(p)));
}

void TestWindow::minimizedTickDrawsNothingButKeepsTheDate()
{
    FixedClock clock;
    clock.set("2026-03-14T23:59:58");
    TFmontre1 window(clock.function(), kNames);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    waitForSettledSize(window);
    window.Timer1Timer();
    QVERIFY(window.face().hands());

    // Minimized by the window manager, the window is no longer shown: here it is hidden, as the
    // test platform keeps a minimized window shown.
    window.hide();
    QTRY_VERIFY(!window.windowHandle()->isExposed());
    const auto stored = [&window] { return storedPixels(window); };
    const QImage before = stored().copy();
    QVERIFY(!before.isNull());
    QSignalSpy dated(&window.face(), &ClockFace::changed);
    clock.set("2026-03-15T00:00:01");
    window.Timer1Timer();
    // No hand laid out, nothing drawn or sent; the new day is written all the same.
    QVERIFY(!window.face().hands());
    QCOMPARE(stored(), before);
    QCOMPARE(dated.size(), 1);

    // Restored, the hands of the present time are back before any tick.
    window.showMinimized();
    clock.set("2026-03-15T00:00:02");
    window.showNormal();
    QTRY_VERIFY(!window.isMinimized());
    QVERIFY(window.face().hands());
    const ClockAngles now = ComputeClockAngles(0, 0, 2);
    QVERIFY(*window.face().hands() == BuildHandSegments(window.Geometry, now));
}

void TestWindow::hiddenTicksTellTheWindowANewMinuteOrDate_data()
{
    QTest::addColumn<QString>("hiddenAt");
    QTest::addColumn<QString>("setTo");
    QTest::addColumn<bool>("newMinute");
    QTest::newRow("same minute") << "2026-03-14T10:10:40"
                                 << "2026-03-14T10:10:52" << false;
    QTest::newRow("next minute") << "2026-03-14T10:10:40"
                                 << "2026-03-14T10:11:03" << true;
    QTest::newRow("next day") << "2026-03-14T23:59:58"
                              << "2026-03-15T00:00:01" << true;
    // The same hour angle: only the date tells the minutes apart.
    QTest::newRow("set back by a day") << "2026-03-15T10:10:40"
                                       << "2026-03-14T10:10:45" << true;
    QTest::newRow("set on by half a day") << "2026-03-14T10:10:40"
                                          << "2026-03-14T22:10:41" << true;
}

void TestWindow::hiddenTicksTellTheWindowANewMinuteOrDate()
{
    QFETCH(QString, hiddenAt);
    QFETCH(QString, setTo);
    QFETCH(bool, newMinute);
    FixedClock clock;
    clock.set(hiddenAt);
    TFmontre1 window(clock.function(), kNames);
    QVERIFY(showThenHide(window, clock));
    QCOMPARE(hiddenTickThreads(), 1);
    const QImage before = storedPixels(window).copy();
    QVERIFY(!before.isNull());
    QSignalSpy told(&window, &TFmontre1::minuteChanged);
    QSignalSpy dated(&window.face(), &ClockFace::changed);
    const int readsOnTestThread = clock.readsOnTestThread();

    clock.set(setTo);
    // Two readings of the new time on the ticks' thread, and whatever they handed on taken.
    const int reads = clock.readsOffTestThread();
    QTRY_VERIFY(clock.readsOffTestThread() >= reads + 2);
    QCoreApplication::processEvents();

    // The event loop read no clock: it only took what the thread handed on.
    QCOMPARE(clock.readsOnTestThread(), readsOnTestThread);
    QVERIFY(!window.Timer1->isActive());
    QVERIFY(!window.face().hands());
    QCOMPARE(storedPixels(window), before);
    if (!newMinute) {
        QCOMPARE(told.size(), 0);
        QCOMPARE(dated.size(), 0);
        return;
    }
    const QDateTime now = QDateTime::fromString(setTo, Qt::ISODate);
    QCOMPARE(told.size(), 1);
    QCOMPARE(told.first().first().toDateTime(), now);
    QCOMPARE(window.minuteTold(), now);
    QCOMPARE(dated.size(), 1);
    QCOMPARE(*window.date().lastHourAngle(),
             ComputeClockAngles(now.time().hour(), now.time().minute(), 0).HourAngle);
    // The date windows as a window that ticked at that time shows them.
    FixedClock freshClock;
    freshClock.set(setTo);
    TFmontre1 fresh(freshClock.function(), kNames);
    fresh.Timer1Timer();
    QCOMPARE(dateArea(testing::pictureOf(window.face().renderer())),
             dateArea(testing::pictureOf(fresh.face().renderer())));
}

void TestWindow::shownAgainTheTimerTicksAndTheThreadEnds()
{
    FixedClock clock;
    clock.set("2026-03-14T10:10:40");
    TFmontre1 window(clock.function(), kNames);
    QVERIFY(showThenHide(window, clock));
    clock.set("2026-03-14T10:12:07");
    window.show();
    QCOMPARE(hiddenTickThreads(), 0);
    // The thread's next reading comes to the event loop, whose tick draws the hands of the
    // present time.
    QTRY_VERIFY(window.face().hands());
    QVERIFY(*window.face().hands()
            == BuildHandSegments(window.Geometry, ComputeClockAngles(10, 12, 7)));
    // Offscreen the hands cannot be drawn past Qt, so not off the event loop either: the timer
    // runs again, and the thread is gone.
    QTRY_VERIFY(window.Timer1->isActive());
    QCOMPARE(tickThreads("shown tick") + hiddenTickThreads(), 0);
    const int readsOffTestThread = clock.readsOffTestThread();
    // Two ticks of the timer later, nothing else has read the clock.
    const int readsOnTestThread = clock.readsOnTestThread();
    QTRY_VERIFY(clock.readsOnTestThread() >= readsOnTestThread + 2);
    QCOMPARE(clock.readsOffTestThread(), readsOffTestThread);

    // Hidden again, the ticks go back to one thread, not to one more.
    QVERIFY(showThenHide(window, clock));
    QCOMPARE(hiddenTickThreads(), 1);
}

void TestWindow::destroyedWhileHiddenEndsTheThread()
{
    FixedClock clock;
    clock.set("2026-03-14T10:10:40");
    auto window = std::make_unique<TFmontre1>(clock.function(), kNames);
    QVERIFY(showThenHide(*window, clock));
    QCOMPARE(hiddenTickThreads(), 1);
    // As the program's end destroys it, its window minimized.
    window.reset();
    QTRY_COMPARE(hiddenTickThreads(), 0);
}

void TestWindow::failingHiddenReadingShowsBoxAndTicksGoOn()
{
    FixedClock clock;
    clock.set("2026-03-14T10:10:40");
    TFmontre1 window(clock.function(), kNames);
    QVERIFY(showThenHide(window, clock));

    QString caption, text;
    answerNextBox(this, [&](QMessageBox *box) {
        caption = box->windowTitle();
        text = box->text();
        clock.failOffTestThread(false);
    });
    clock.failOffTestThread(true);
    QTRY_VERIFY(!caption.isEmpty());
    QCOMPARE(caption, QString("VUDIDO Orvanta"));
    QCOMPARE(text, QString("Horloge illisible."));

    // Still off the event loop, the next minute reaches the window.
    QSignalSpy told(&window, &TFmontre1::minuteChanged);
    clock.set("2026-03-14T10:11:02");
    QTRY_COMPARE(told.size(), 1);
    QVERIFY(!window.Timer1->isActive());
    QCOMPARE(hiddenTickThreads(), 1);
}

void TestWindow::dateWrittenOncePerMinute()
{
    FixedClock clock;
    clock.set("2026-03-28T10:10:40");
    TFmontre1 window(clock.function(), kNames);
    // Each write of the date changes the picture once, the day and the weekday together.
    QSignalSpy writes(&window.face(), &ClockFace::changed);
    window.Timer1Timer();
    QCOMPARE(writes.count(), 1);
    QVERIFY(hasDarkPixel(testing::pictureOf(window.face().renderer()), kDayWindow));
    QVERIFY(hasDarkPixel(testing::pictureOf(window.face().renderer()), kWeekdayWindow));

    for (const char *sameMinute : {"2026-03-28T10:10:41", "2026-03-28T10:10:59"}) {
        clock.set(sameMinute);
        window.Timer1Timer();
    }
    QCOMPARE(writes.count(), 1);

    clock.set("2026-03-28T10:11:00");
    window.Timer1Timer();
    QCOMPARE(writes.count(), 2);
    QCOMPARE(*window.date().lastHourAngle(), ComputeClockAngles(10, 11, 0).HourAngle);
}

void TestWindow::clockSetByWholeDaysWritesTheNewDate()
{
    // The same minute of another day has the same hour angle; the date must change all the same.
    FixedClock clock;
    clock.set("2026-03-14T10:09:25");
    TFmontre1 window(clock.function(), kNames);
    window.Timer1Timer();
    clock.set("2026-03-15T10:09:35");
    window.Timer1Timer();

    TFmontre1 fresh(clock.function(), kNames);
    fresh.Timer1Timer();
    QCOMPARE(dateArea(testing::pictureOf(window.face().renderer())),
             dateArea(testing::pictureOf(fresh.face().renderer())));
}

void TestWindow::narrowerTextReplacesWiderOneCompletely_data()
{
    QTest::addColumn<QString>("wide");
    QTest::addColumn<QString>("narrow");
    // The built-in date font, and the font system for the scripts that font lacks, either way. A
    // weekday long enough to reach into the day window must not take the new day with it.
    QTest::newRow("date font") << "samedi"
                               << "me";
    QTest::newRow("system font, then date font") << "土曜日"
                                                 << "me";
    QTest::newRow("date font, then system font") << "samedi"
                                                 << "水";
    QTest::newRow("weekday over the day") << "samedi-dimanche"
                                          << "me";
}

void TestWindow::narrowerTextReplacesWiderOneCompletely()
{
    // "28" and a long weekday first, then "1" and a short one, compared with a window that wrote
    // "1" and the short name straight away.
    QFETCH(QString, wide);
    QFETCH(QString, narrow);
    WeekdayNames names = kNames;
    names[6] = wide;   // 2026-03-28 is a Saturday
    names[3] = narrow; // 2026-04-01 is a Wednesday
    FixedClock clock;
    clock.set("2026-03-28T23:59:59");
    TFmontre1 replaced(clock.function(), names);
    replaced.Timer1Timer();
    clock.set("2026-04-01T00:00:00");
    replaced.Timer1Timer();

    TFmontre1 fresh(clock.function(), names);
    fresh.Timer1Timer();
    QVERIFY(hasDarkPixel(testing::pictureOf(fresh.face().renderer()), kWeekdayWindow));
    QCOMPARE(dateArea(testing::pictureOf(replaced.face().renderer())),
             dateArea(testing::pictureOf(fresh.face().renderer())));
}

void TestWindow::firstTickAtMidnightWritesDate()
{
    FixedClock clock;
    clock.set("2026-03-14T00:00:00");
    TFmontre1 window(clock.function(), kNames);
    window.Timer1Timer();
    QVERIFY(window.date().lastHourAngle());
    QVERIFY(hasDarkPixel(testing::pictureOf(window.face().renderer()), kDayWindow));
    QVERIFY(hasDarkPixel(testing::pictureOf(window.face().renderer()), kWeekdayWindow));
}

void TestWindow::tickIsAimedJustAfterTheSecond()
{
    FixedClock clock;
    clock.set("2026-03-14T10:10:40.250");
    TFmontre1 window(clock.function(), kNames);
    // 750 ms to the next whole second, plus a few.
    QVERIFY(window.Timer1->interval() > 750 && window.Timer1->interval() < 800);
    QCOMPARE(window.Timer1->timerType(), Qt::PreciseTimer);
    clock.set("2026-03-14T10:10:41.998");
    window.Timer1Timer();
    QVERIFY(window.Timer1->interval() > 2 && window.Timer1->interval() < 50);
    QVERIFY(window.Timer1->isActive());
}

void TestWindow::tickOnTimeLeavesTheTimerOnItsSecond_data()
{
    // Readings of successive ticks (seconds and milliseconds of 10:10) and the interval the timer
    // runs at after each: a second once a tick comes just after its second, until one comes late
    // or early, which aims the next at just after the next second again.
    QTest::addColumn<QStringList>("readings");
    QTest::addColumn<QList<int>>("intervals");
    QTest::newRow("on time from the first tick")
        << QStringList{"41.006", "42.006", "43.007"} << QList<int>{1000, 1000, 1000};
    QTest::newRow("late, then on time")
        << QStringList{"41.040", "42.006", "43.025"} << QList<int>{965, 1000, 1000};
    QTest::newRow("on time, then late")
        << QStringList{"41.006", "42.026", "43.005"} << QList<int>{1000, 979, 1000};
    QTest::newRow("at the very second")
        << QStringList{"41.006", "42.000", "43.005"} << QList<int>{1000, 1005, 1000};
    QTest::newRow("at the end of a second")
        << QStringList{"41.998", "43.005"} << QList<int>{7, 1000};
}

void TestWindow::tickOnTimeLeavesTheTimerOnItsSecond()
{
    QFETCH(QStringList, readings);
    QFETCH(QList<int>, intervals);
    FixedClock clock;
    clock.set("2026-03-14T10:10:40.500");
    TFmontre1 window(clock.function(), kNames);
    for (qsizetype i = 0; i < readings.size(); ++i) {
        clock.set("2026-03-14T10:10:" + readings[i]);
        window.Timer1Timer();
        QVERIFY(window.Timer1->isActive());
        QCOMPARE(window.Timer1->interval(), intervals[i]);
    }
}

void TestWindow::tickShowsWhatAFullRepaintShows_data()
{
    QTest::addColumn<QSize>("clientSize");
    QTest::addColumn<QStringList>("times");
    // Runs of ticks: seconds in a row, a new minute (the date is written), a new day, a jump.
    const QStringList run{"2026-03-31T23:58:58", "2026-03-31T23:58:59", "2026-03-31T23:59:00",
                          "2026-03-31T23:59:01", "2026-04-01T00:00:00", "2026-04-01T00:00:01",
                          "2026-04-01T09:45:30"};
    QTest::newRow("design size") << QSize(417, 526) << run;
    QTest::newRow("widened") << QSize(434, 526) << run;
    QTest::newRow("small") << QSize(238, 300) << run;
    QTest::newRow("large") << QSize(793, 1000) << run;
}

void TestWindow::tickShowsWhatAFullRepaintShows()
{
    QFETCH(QSize, clientSize);
    QFETCH(QStringList, times);
    FixedClock clock;
    clock.set(times.first());
    TFmontre1 window(clock.function(), kNames);
    window.resize(clientSize);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    waitForSettledSize(window);

    for (const QString &time : times) {
        clock.set(time);
        window.Timer1Timer();
        QCoreApplication::processEvents();
        QVERIFY(window.face().hands());
        // The face drawn whole from the picture as it now stands, and every hand over it.
        QImage full(window.size(), QImage::Format_RGB32);
        QVERIFY(window.face().renderer().renderInto(full, QPoint(0, 0), full.size(), full.rect(),
                                                    window.face().hands()));
        // What the window holds after the tick's partial repaint, not a fresh paint of it.
        const QImage shown = window.screen()
                                 ->grabWindow(window.winId())
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), full.size());
        QRect differing;
        for (int y = 0; y < full.height(); ++y)
            for (int x = 0; x < full.width(); ++x)
                if (shown.pixel(x, y) != full.pixel(x, y))
                    differing |= QRect(x, y, 1, 1);
        QVERIFY2(differing.isEmpty(),
                 qPrintable(QString("after the tick at %1: pixels differ in (%2, %3) %4 x %5")
                                .arg(time)
                                .arg(differing.x())
                                .arg(differing.y())
                                .arg(differing.width())
                                .arg(differing.height())));
    }
}

void TestWindow::failingTickShowsBoxAndClockGoesOn()
{
    FixedClock clock;
    clock.set("2026-03-14T10:10:40");
    bool fail = false;
    TFmontre1 window(
        [&]() -> QDateTime {
            if (fail)
                throw EOutOfResources("Plus de ressources système");
            return clock.now();
        },
        kNames);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    fail = true;
    QString caption, text;
    bool timerRan = false;
    answerNextBox(this, [&](QMessageBox *box) {
        caption = box->windowTitle();
        text = box->text();
        timerRan = window.Timer1->isActive();
        // The clock mends while the box is open: a tick failing after the answer would open a
        // box nobody answers, before this test could look.
        fail = false;
    });
    window.Timer1->setInterval(0);
    QTRY_VERIFY(!caption.isEmpty());
    QCOMPARE(caption, QString("VUDIDO Orvanta"));
    QCOMPARE(text, QString("Plus de ressources système."));
    QVERIFY(timerRan);

    QTRY_VERIFY(window.face().hands() != nullptr);
}

void TestWindow::failedConstructionClearsGlobal()
{
    Fmontre1 = nullptr;
    bool thrown = false;
    try {
        TFmontre1 window(
            []() -> QDateTime { throw EOutOfResources("Pas assez de timers disponibles"); },
            kNames);
    } catch (const EOutOfResources &) {
        thrown = true;
    }
    QVERIFY(thrown);
    QCOMPARE(Fmontre1, nullptr);
}

// The resources each library of the window holds its pictures in, taken away and put back; out
// of any namespace, as Qt's resource macros must be.
static void removeArtwork(const QString &library)
{
    if (library == "clock")
        Q_CLEANUP_RESOURCE(clock_artwork);
    else
        Q_CLEANUP_RESOURCE(about_artwork);
}

static void restoreArtwork(const QString &library)
{
    if (library == "clock")
        Q_INIT_RESOURCE(clock_artwork);
    else
        Q_INIT_RESOURCE(about_artwork);
}

void TestWindow::missingPictureFailsConstruction_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("failure");
    // The icon is read first, then the face, then the about box's emblem, which is read here too
    // rather than when a box opens, so that it stops the start-up as the others do.
    QTest::newRow("icon and face") << "clock"
                                   << "EInvalidGraphic Image illisible : :/clock/icon.bmp";
    QTest::newRow("emblem") << "about"
                            << "EInvalidGraphic Image illisible : :/about/emblem.bmp";
}

void TestWindow::missingPictureFailsConstruction()
{
    // Without the clock's pictures the window is not built: the failure carries the picture's
    // name to the start-up box, and no half-made window is left behind.
    QFETCH(QString, library);
    QFETCH(QString, failure);
    Fmontre1 = nullptr;
    removeArtwork(library);
    QString raised;
    try {
        TFmontre1 window(FixedClock().function(), kNames);
    } catch (const Failure &e) {
        raised = QString::fromLatin1(e.kindName()) + u' ' + e.message();
    }
    restoreArtwork(library);
    QCOMPARE(raised, failure);
    QCOMPARE(Fmontre1, nullptr);
}

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
