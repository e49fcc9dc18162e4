/*
 * Drives the clock window's popup menu with simulated mouse events and triggered actions, and
 * checks how the window answers. A new window, given a fixed time, is shown before each test
 * function and data row and destroyed after it, so tests share no window state. The mouse tests
 * send their events to image1 and then look at the menu; the tests of what an item does trigger
 * its action directly. The results are read from the window's flags, geometry and state, and from
 * the about boxes among its children.
 */
#include "clock/handslayer.h"
#include "about/uabout1.h"
#include "clock/date/datewindows.h"
#include "clock/menu/contextmenu.h"
#include "clock/umontre1.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace orvanta;

namespace {

// Gives the same instant at each call, so values compared before and after a step cannot differ
// because time went by.
QDateTime fixedNow()
{
    return QDateTime(QDate(2026, 3, 14), QTime(10, 10, 40));
}

const WeekdayNames kNames{"dim.", "lun.", "mar.", "mer.", "jeu.", "ven.", "sam."};

// Finds the open boxes through the parent link alone, so a box counts only while it is a direct
// child of the owner. The pointers are not owned and dangle once a box is deleted.
QList<TAboutBox1 *> aboutBoxes(const QWidget &owner)
{
    return owner.findChildren<TAboutBox1 *>(Qt::FindDirectChildrenOnly);
}

} // namespace

class TestMenu : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void itemsInOrder();
    void rightReleaseOpensMenuAtPointer();
    void rightPressAloneOpensNothing();
    void clickChoosesOnceThePointerLeftTheOpeningPoint_data();
    void clickChoosesOnceThePointerLeftTheOpeningPoint();
    void stayOnTopSwitchesBackAndForth();
    void aboutOpensANewBoxEachTime();
    void minimizeKeepsSizeAndGeometry();
    void closeTakesOpenBoxesAlong();

private:
    std::unique_ptr<TFmontre1> m_window;
};

void TestMenu::init()
{
    m_window = std::make_unique<TFmontre1>(&fixedNow, kNames);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestMenu::cleanup()
{
    // The window may be gone already: closeTakesOpenBoxesAlong() destroys it itself. Some tests
    // end with the menu still open, so it is hidden before its window goes.
    if (m_window)
        m_window->PopupMenu1->hide();
    m_window.reset();
}

void TestMenu::itemsInOrder()
{
    QStringList captions;
    for (const QAction *item : m_window->PopupMenu1->actions()) {
        captions << item->text();
        QVERIFY(item->isEnabled() && item->isVisible() && !item->isCheckable());
        QVERIFY(item->shortcut().isEmpty());
    }
    QCOMPARE(captions, (QStringList{"Fermer", "Icone", "Avant plan", "A propos"}));
    const QList<QAction *> named{m_window->Fermer1, m_window->Icone1, m_window->Toujoursvisible1,
                                 m_window->Apropos1};
    // Compares pointers, not texts: this ties the captions above to the members that the other
    // tests trigger.
    QCOMPARE(m_window->PopupMenu1->actions(), named);
}

void TestMenu::rightReleaseOpensMenuAtPointer()
{
    const QPoint at(150, 200);
    QTest::mousePress(m_window->image1, Qt::RightButton, {}, at);
    QVERIFY(!m_window->PopupMenu1->isVisible());
    QTest::mouseRelease(m_window->image1, Qt::RightButton, {}, at);
    QTRY_VERIFY(m_window->PopupMenu1->isVisible());
    QCOMPARE(m_window->PopupMenu1->pos(), m_window->image1->mapToGlobal(at));
}

void TestMenu::rightPressAloneOpensNothing()
{
    // A context-menu event, as X11 sends it with the press, must not open the menu either.
    QTest::mousePress(m_window->image1, Qt::RightButton, {}, QPoint(100, 100));
    // Built and sent by hand, so the test does not rely on the platform to produce it.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(100, 100),
                            m_window->image1->mapToGlobal(QPoint(100, 100)));
    QApplication::sendEvent(m_window->image1, &event);
    // Gives a delayed opening time to show. QTRY_VERIFY would not do here: it passes at once when
    // the menu is still closed.
    QTest::qWait(50);
    QVERIFY(!m_window->PopupMenu1->isVisible());
    // A left release does not open it either.
    QTest::mouseClick(m_window->image1, Qt::LeftButton, {}, QPoint(100, 100));
    QVERIFY(!m_window->PopupMenu1->isVisible());
}

void TestMenu::clickChoosesOnceThePointerLeftTheOpeningPoint_data()
{
    // The menu opens with its top-left corner, "Fermer", at the point of the right click. Points
    // are in the menu's coordinates; `via` is where the pointer passes on its way, if anywhere.
    QTest::addColumn<std::optional<QPoint>>("via");
    QTest::addColumn<QPoint>("clickAt");
    QTest::addColumn<QString>("chosen");

    QTest::newRow("a second click a pixel away") << std::optional<QPoint>() << QPoint(1, 0) << "";
    QTest::newRow("a second click on the spot") << std::optional<QPoint>() << QPoint(2, 2) << "";
    // The two coordinates add up to 10, the drag distance, and that still counts as the spot; the
    // next row's 6 + 5 = 11 is past it.
    QTest::newRow("a click at the edge of the spot")
        << std::optional<QPoint>() << QPoint(5, 5) << "";
    QTest::newRow("a click just past the spot")
        << std::optional<QPoint>() << QPoint(6, 5) << "Fermer";
    // (-1, -1) is a marker, not a point: the test puts the centre of the last item in its place
    // once the menu is shown.
    QTest::newRow("a click on the last item")
        << std::optional<QPoint>() << QPoint(-1, -1) << "A propos";
    QTest::newRow("back on the spot after leaving it")
        << std::optional<QPoint>(QPoint(40, 8)) << QPoint(1, 1) << "Fermer";
}

void TestMenu::clickChoosesOnceThePointerLeftTheOpeningPoint()
{
    QFETCH(std::optional<QPoint>, via);
    QFETCH(QPoint, clickAt);
    QFETCH(QString, chosen);
    ContextMenu *menu = m_window->PopupMenu1;
    // The windows the items open would get in the way: only which one is triggered counts.
    for (QAction *item : menu->actions())
        item->disconnect(m_window.get());
    // Still sees the choice: only the items' connections to the window were cut, not the menu's
    // own signal.
    QSignalSpy triggered(menu, &QMenu::triggered);

    const QPoint at(150, 200);
    QTest::mouseClick(m_window->image1, Qt::RightButton, {}, at);
    QTRY_VERIFY(menu->isVisible());
    // The points in the data rows rest on this distance, so another value fails here rather than
    // as a puzzling wrong choice.
    QCOMPARE(QApplication::startDragDistance(), 10);
    if (clickAt == QPoint(-1, -1))
        clickAt = menu->actionGeometry(m_window->Apropos1).center();
    if (via)
        QTest::mouseMove(menu, *via);
    // Without a `via` point this is the only move before the click, so for (6, 5) it is what takes
    // the pointer off the spot.
    QTest::mouseMove(menu, clickAt);
    QTest::mouseClick(menu, Qt::RightButton, {}, clickAt);

    const QString got =
        triggered.isEmpty() ? QString() : triggered.first().first().value<QAction *>()->text();
    // An empty `chosen` expects two things at once: no item triggered, and the menu still open.
    // Otherwise the menu must have closed.
    QVERIFY2(got == chosen && menu->isVisible() == chosen.isEmpty(),
             qPrintable(QStringLiteral("chose \"%1\", menu %2")
                            .arg(got, menu->isVisible() ? "open" : "closed")));
}

void TestMenu::stayOnTopSwitchesBackAndForth()
{
    // Runs one tick by hand, so the values saved below do not depend on when the timer first
    // fires.
    m_window->Timer1Timer();
    const QRect placed = m_window->geometry();
    const DialGeometry geometry = m_window->Geometry;
    const auto lastHourAngle = m_window->date().lastHourAngle();

    m_window->Toujoursvisible1->trigger();
    QVERIFY(m_window->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(m_window->Toujoursvisible1->text(), QString("Fenêtre normale"));
    // Worth checking because Qt hides a window when setWindowFlags() changes its flags; it must be
    // shown again, and at the same place.
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_window->geometry(), placed);
    QCOMPARE(m_window->windowTitle(), QString("Zovodivazora Orvanta"));

    m_window->Toujoursvisible1->trigger();
    QVERIFY(!(m_window->windowFlags() & Qt::WindowStaysOnTopHint));
    QCOMPARE(m_window->Toujoursvisible1->text(), QString("Avant plan"));
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_window->geometry(), placed);
    QCOMPARE(m_window->Geometry, geometry);
    QVERIFY(m_window->date().lastHourAngle() == lastHourAngle);
    QVERIFY(m_window->Timer1->isActive());
}

void TestMenu::aboutOpensANewBoxEachTime()
{
    m_window->Apropos1->trigger();
    m_window->Apropos1->trigger();
    const QList<TAboutBox1 *> boxes = aboutBoxes(*m_window);
    QCOMPARE(boxes.size(), 2);
    for (TAboutBox1 *box : boxes) {
        QVERIFY(box->isVisible());
        QCOMPARE(box->ProductName->text(), QString("Zovodivazora Orvanta"));
    }
    // Closing one leaves the other and the clock.
    QPointer<TAboutBox1> first = boxes[0];
    first->close();
    // Deferred deletions wait for an event loop, and none runs here; without this call a box
    // deleted that way would still exist at the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first.isNull());
    QCOMPARE(aboutBoxes(*m_window).size(), 1);
    QVERIFY(m_window->isVisible());
}

void TestMenu::minimizeKeepsSizeAndGeometry()
{
    const QSize size = m_window->size();
    const DialGeometry geometry = m_window->Geometry;
    m_window->Icone1->trigger();
    QTRY_VERIFY(m_window->windowState() & Qt::WindowMinimized);
    QCOMPARE(m_window->size(), size);
    QCOMPARE(m_window->Geometry, geometry);
    m_window->showNormal();
    QTRY_VERIFY(!(m_window->windowState() & Qt::WindowMinimized));
    QCOMPARE(m_window->size(), size);
    QCOMPARE(m_window->Geometry, geometry);
}

void TestMenu::closeTakesOpenBoxesAlong()
{
    m_window->Apropos1->trigger();
    m_window->Apropos1->trigger();
    QList<QPointer<TAboutBox1>> boxes;
    // Guarded pointers, because the boxes are looked at again after the window's destruction, when
    // plain ones would dangle.
    for (TAboutBox1 *box : aboutBoxes(*m_window))
        boxes << box;
    QCOMPARE(boxes.size(), 2);

    // That the program then ends with code 0 is seen from outside, by the system tests.
    m_window->Fermer1->trigger();
    QVERIFY(!m_window->isVisible());

    // Destroying the window deletes its remaining children, so a box must be gone whether closing
    // or this step removed it.
    m_window.reset();
    for (const QPointer<TAboutBox1> &box : boxes)
        QVERIFY(box.isNull());
}

QTEST_MAIN(TestMenu)
#include "tst_menu.moc"
