/*
 * Drives the clock window through Qt's accessibility interfaces, the way a screen reader would,
 * and checks what it is told. A settable clock is handed to the window, so a test moves time by
 * assigning a new value and calling Timer1Timer itself rather than waiting for a real tick. The
 * clock is set first, then the window is made, passed to makeAccessible and queried, since the
 * face already has a name before its first tick. Further tests cover the format helper, the menu
 * reached through accessible actions, and the filtering of certain Qt warnings.
 */
#include "clock/access/accessibility.h"
#include "clock/access/spokentime.h"
#include "about/uabout1.h"
#include "clock/handslayer.h"
#include "clock/menu/contextmenu.h"
#include "clock/umontre1.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLocale>
#include <QLoggingCategory>
#include <QMenu>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace orvanta;

namespace {

// Sunday comes first, so Saturday 14 March 2026 takes the last entry and reads "sam. 14", and the
// day after reads "dim. 15".
const WeekdayNames kNames{"dim.", "lun.", "mar.", "mer.", "jeu.", "ven.", "sam."};

// A wall clock the test sets.
struct FixedClock
{
    // Shared, so a time assigned after the window was built is what its clock returns on the next
    // call.
    std::shared_ptr<QDateTime> now = std::make_shared<QDateTime>();
    TFmontre1::Clock function() const
    {
        // Captures the pointer by value: the function keeps the time alive by itself and reads it
        // afresh at each call.
        return [now = now] { return *now; };
    }
};

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data supplies the rows for the slot
// of the same name, and init and cleanup surround each row, so no row sees another's window.
class TestAccess : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void secondsLeftOutOfFormats_data();
    void secondsLeftOutOfFormats();
    void faceNamedByTheMinute_data();
    void faceNamedByTheMinute();
    void oneWindowOneFace();
    void namedBeforeTheFirstTick_data();
    void namedBeforeTheFirstTick();
    void faceHoldsTheFocus();
    void slowScreenReaderIsNoWarning();
    void newsOfTheMinute_data();
    void newsOfTheMinute();
    void showMenuOpensTheMenuAtTheDialCentre();
    void pressingAnItemClosesTheMenuThenRunsIt();

private:
    QAccessibleInterface *face() const;

    FixedClock m_clock;
    // Declared after m_clock, so it is destroyed before it.
    std::unique_ptr<TFmontre1> m_window;
};

// Starts at 10:10:40, twenty seconds short of a minute change, which the minute tests use as their
// baseline.
void TestAccess::init()
{
    *m_clock.now = QDateTime(QDate(2026, 3, 14), QTime(10, 10, 40));
    m_window = std::make_unique<TFmontre1>(m_clock.function(), kNames);
    makeAccessible(*m_window);
    m_window->show();
    // Exposure needs the event loop to run. If it times out, the test fails here and its body is
    // not run.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestAccess::cleanup()
{
    // Runs after a failed test too, so neither the window nor a changed default locale reaches the
    // next one.
    m_window.reset();
    QLocale::setDefault(QLocale::c());
}

// Looks the interface up anew at each call, so it follows m_window when a test replaces the
// window. Qt owns the result; callers must not delete it.
QAccessibleInterface *TestAccess::face() const
{
    return QAccessible::queryAccessibleInterface(m_window->image1);
}

void TestAccess::secondsLeftOutOfFormats_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("minutes");
    QTest::newRow("the C locale's") << "HH:mm:ss"
                                    << "HH:mm";
    QTest::newRow("none to leave out") << "h:mm AP"
                                       << "h:mm AP";
    // The separator goes with the seconds, while the space before AP stays: "h:mm:ss AP" becomes
    // "h:mm AP".
    QTest::newRow("12-hour, seconds before the day half") << "h:mm:ss AP"
                                                          << "h:mm AP";
    QTest::newRow("dots") << "H.mm.ss"
                          << "H.mm";
    QTest::newRow("milliseconds too") << "HH:mm:ss.zzz"
                                      << "HH:mm";
    QTest::newRow("quoted text after the seconds stays") << "HH:mm:ss 'Uhr'"
                                                         << "HH:mm 'Uhr'";
    // The quoted 'ss' is literal text, so a plain search for the letter s would damage this
    // format.
    QTest::newRow("quoted letters are no fields") << "HH 'h' mm 'ss'"
                                                  << "HH 'h' mm 'ss'";
}

void TestAccess::secondsLeftOutOfFormats()
{
    QFETCH(QString, format);
    QFETCH(QString, minutes);
    QCOMPARE(withoutSeconds(format), minutes);
}

void TestAccess::faceNamedByTheMinute_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("name");
    const QLocale c = QLocale::c();
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("C, midnight") << c << QTime(0, 0, 0) << "00:00";
    QTest::newRow("C, seconds left out") << c << QTime(23, 59, 59) << "23:59";
    QTest::newRow("en_US, midnight") << us << QTime(0, 0, 0) << "12:00 AM";
    QTest::newRow("en_US, noon") << us << QTime(12, 0, 30) << "12:00 PM";
    QTest::newRow("en_US, a minute before midnight") << us << QTime(23, 59, 59) << "11:59 PM";
    // The Finnish format has a dot and no leading zero on the hour, so 9:05:01 reads "9.05".
    QTest::newRow("fi_FI, dots") << QLocale(QLocale::Finnish, QLocale::Finland) << QTime(9, 5, 1)
                                 << "9.05";
}

void TestAccess::faceNamedByTheMinute()
{
    QFETCH(QLocale, locale);
    QFETCH(QTime, time);
    QFETCH(QString, name);
    // Set before the tick, so both the tick and the later query work under this locale.
    QLocale::setDefault(locale);
    *m_clock.now = QDateTime(QDate(2026, 3, 1), time);
    m_window->Timer1Timer();
    // The value, the minute of the day, changes with the name: Orca speaks the face anew on it.
    const int value = time.hour() * 60 + time.minute();
    // Name and value are joined so that a failure shows both. For 23:59:59 in the C locale the
    // text is "23:59|1439", as 23 * 60 + 59 = 1439.
    QCOMPARE(face()->text(QAccessible::Name) + u'|'
                 + face()->valueInterface()->currentValue().toString(),
             name + u'|' + QString::number(value));
}

void TestAccess::oneWindowOneFace()
{
    m_window->Timer1Timer();
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(m_window.get());
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Zovodivazora Orvanta"));
    QCOMPARE(window->childCount(), 1);
    QAccessibleInterface *child = window->child(0);
    // Compares pointers: going down from the window and asking for image1 directly must give the
    // same interface object.
    QCOMPARE(child, face());
    QCOMPARE(child->parent(), window);
    QCOMPARE(window->indexOfChild(child), 0);
    QCOMPARE(child->role(), QAccessible::Graphic);
    QCOMPARE(child->text(QAccessible::Name), QStringLiteral("10:10"));
    // The date as the date windows show it: Saturday 14 March.
    QCOMPARE(child->text(QAccessible::Description), QStringLiteral("sam. 14"));
    // The layer under the hands is no child, wherever one looks.
    const QPoint middle = m_window->mapToGlobal(m_window->rect().center());
    // childAt takes screen coordinates, hence the mapToGlobal above.
    QCOMPARE(window->childAt(middle.x(), middle.y()), child);
}

void TestAccess::namedBeforeTheFirstTick_data()
{
    // The window is made at `made`; its first tick is aimed a few milliseconds past the next
    // second, and the face tells what that tick will show.
    QTest::addColumn<QDateTime>("made");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("value");
    const QDate day(2026, 3, 14);
    QTest::newRow("in the middle of a minute") << QDateTime(day, QTime(10, 10, 40, 500)) << "10:10"
                                               << "sam. 14" << 610;
    // 10 ms remain in the second, so the tick falls at 10:11:00.005 and the value is 10 * 60 + 11
    // = 611.
    QTest::newRow("in the minute's last second")
        << QDateTime(day, QTime(10, 10, 59, 990)) << "10:11"
        << "sam. 14" << 611;
    // The tick lands after midnight, so the date moves on with the time and the value wraps to 0.
    QTest::newRow("in the day's last second") << QDateTime(day, QTime(23, 59, 59, 400)) << "00:00"
                                              << "dim. 15" << 0;
}

void TestAccess::namedBeforeTheFirstTick()
{
    QFETCH(QDateTime, made);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(int, value);
    *m_clock.now = made;
    // Replaces the window made by init, which was built at another time. This one is neither shown
    // nor ticked before it is read.
    m_window = std::make_unique<TFmontre1>(m_clock.function(), kNames);
    makeAccessible(*m_window);
    QAccessibleInterface *told = face();
    const QString got = told->text(QAccessible::Name) + u'|' + told->text(QAccessible::Description)
                        + u'|' + told->valueInterface()->currentValue().toString();
    QCOMPARE(got, name + u'|' + description + u'|' + QString::number(value));

    // The first tick, come at the second it was aimed at, has nothing new to tell.
    QSignalSpy news(m_window.get(), &TFmontre1::minuteChanged);
    *m_clock.now = made.addMSecs(1000 - made.time().msec() + 5);
    // For the 59.990 row the clock has moved 1000 - 990 + 5 = 15 ms. The minute has changed since
    // the window was made, but not since the face was named, so no signal is due.
    m_window->Timer1Timer();
    QCOMPARE(news.size(), 0);
}

void TestAccess::faceHoldsTheFocus()
{
    // QApplication reports a focus widget only while one of its windows is active.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QCOMPARE(QApplication::focusWidget(), m_window->image1);
    const QAccessible::State state = face()->state();
    QVERIFY(state.focusable && state.focused);
    // No key does anything there: the menu key opens no menu.
    QTest::keyClick(m_window->image1, Qt::Key_Menu);
    QTest::keyClick(m_window->image1, Qt::Key_F10, Qt::ShiftModifier);
    // Lets the event loop run, so that a menu opened by a queued event would be visible by the
    // check below.
    QTest::qWait(50);
    QVERIFY(!m_window->PopupMenu1->isVisible());
}

void TestAccess::slowScreenReaderIsNoWarning()
{
    // What Qt's bridge writes when a screen reader answers a key after its 100 ms, and when the
    // answer comes after all: the key was delivered, nothing failed.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^QSpiApplication::")));
    qWarning() << "QSpiApplication::keyEventError "
               << "org.freedesktop.DBus.Error.NoReply"
               << "Did not receive a reply.";
    qWarning("QSpiApplication::notifyKeyboardListenerCallback with no queued key called");
    // Every other warning goes on as before.
    QTest::ignoreMessage(QtWarningMsg, "QSpiApplication: something else");
    // An expected message that never arrives fails the test, so this proves the warning gets
    // through. It has a single colon and so does not match the failing pattern above.
    qWarning("QSpiApplication: something else");
    // With the category's debug messages on, the warning is one of them, through the handlers
    // (as a bug report's log has it), not printed as it stands.
    QLoggingCategory::setFilterRules(QStringLiteral("orvanta.access.debug=true"));
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression(QStringLiteral(
                             "^the screen reader answered late for a key: QSpiApplication::")));
    qWarning("QSpiApplication::notifyKeyboardListenerCallback with no queued key called");
    // Filter rules hold for the whole process, so the debug rule must not outlast this test.
    QLoggingCategory::setFilterRules(QString());
}

void TestAccess::newsOfTheMinute_data()
{
    QTest::addColumn<QDateTime>("next");
    QTest::addColumn<bool>("news");
    const QDate day(2026, 3, 14);
    QTest::newRow("the next second") << QDateTime(day, QTime(10, 10, 41)) << false;
    QTest::newRow("the last second of the minute") << QDateTime(day, QTime(10, 10, 59)) << false;
    QTest::newRow("the next minute") << QDateTime(day, QTime(10, 11, 0)) << true;
    QTest::newRow("set back a minute") << QDateTime(day, QTime(10, 9, 40)) << true;
    // The hands stand where they stood; the time is another.
    QTest::newRow("twelve hours on") << QDateTime(day, QTime(22, 10, 40)) << true;
    // Name and minute of the day are both unchanged here; the date alone makes it news.
    QTest::newRow("a day on") << QDateTime(day.addDays(1), QTime(10, 10, 40)) << true;
}

void TestAccess::newsOfTheMinute()
{
    QFETCH(QDateTime, next);
    QFETCH(bool, news);
    // Settles the window on 10:10:40 before the spy is attached, so the count covers just the
    // second tick.
    m_window->Timer1Timer();
    QSignalSpy spy(m_window.get(), &TFmontre1::minuteChanged);
    *m_clock.now = next;
    m_window->Timer1Timer();
    QCOMPARE(spy.size(), news ? 1 : 0);
}

void TestAccess::showMenuOpensTheMenuAtTheDialCentre()
{
    m_window->Timer1Timer();
    QAccessibleActionInterface *actions = face()->actionInterface();
    QVERIFY(actions);
    QCOMPARE(actions->actionNames(), QStringList{QAccessibleActionInterface::showMenuAction()});
    actions->doAction(QAccessibleActionInterface::showMenuAction());
    // Checked straight after doAction, which must therefore return while the menu is still open
    // instead of blocking until it closes.
    QVERIFY(m_window->PopupMenu1->isVisible());
    const QPoint centre(m_window->Geometry.CenterX, m_window->Geometry.CenterY);
    // Geometry's centre is in image1's coordinates, while a popup's position is in screen
    // coordinates.
    QCOMPARE(m_window->PopupMenu1->pos(), m_window->image1->mapToGlobal(centre));
    m_window->PopupMenu1->hide();
}

void TestAccess::pressingAnItemClosesTheMenuThenRunsIt()
{
    face()->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    QAccessibleInterface *menu = QAccessible::queryAccessibleInterface(m_window->PopupMenu1);
    QStringList names;
    for (int i = 0; i < menu->childCount(); ++i)
        names << menu->child(i)->text(QAccessible::Name);
    // Fixes the order as well as the names; the index 3 used below relies on "A propos" being
    // fourth.
    QCOMPARE(names, (QStringList{"Fermer", "Icone", "Avant plan", "A propos"}));

    QAccessibleInterface *about = menu->child(3);
    QCOMPARE(about->role(), QAccessible::MenuItem);
    QCOMPARE(about->parent(), menu);
    about->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // As after a click: the menu is gone before the command runs.
    QVERIFY(!m_window->PopupMenu1->isVisible());
    // No box may exist yet when doAction returns: the command is deferred. QTRY_COMPARE then runs
    // the event loop until the box appears as a descendant of the window.
    QVERIFY(m_window->findChildren<TAboutBox1 *>().isEmpty());
    QTRY_COMPARE(m_window->findChildren<TAboutBox1 *>().size(), 1);
}

// Creates the QApplication that widgets need before any test runs.
QTEST_MAIN(TestAccess)
#include "tst_access.moc"
