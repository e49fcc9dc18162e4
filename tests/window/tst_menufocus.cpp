// When the context menu opens, as far as the keyboard focus goes, on a window system of the
// test's own: the server's word on the focus decides, and Qt's late word of a lost focus closes
// the menu at most once.

#include "clock/menu/menufocus.h"
#include "shell/nativeview.h"

#include <QMargins>
#include <QRect>
#include <QSize>
#include <QTest>
#include <QWidget>

#include <optional>

using namespace orvanta;

Q_DECLARE_METATYPE(std::optional<bool>)

namespace {

// A server that tells only who has the keyboard focus.
class FocusView : public NativeView
{
public:
    using NativeView::NativeView;

    bool isAvailable() const override { return true; }
    std::optional<QRect> clientGeometry() const override { return std::nullopt; }
    std::optional<QMargins> frameExtents() const override { return std::nullopt; }
    std::optional<bool> maximized() const override { return std::nullopt; }
    bool pointerButtonHeld() const override { return false; }
    bool pointerGrabbedElsewhere() const override { return false; }
    bool syncRequested() const override { return false; }
    bool takeSyncRequest() override { return false; }
    std::optional<bool> syncAnswered() const override { return std::nullopt; }
    std::optional<bool> holdsInputFocus() const override { return focus; }
    bool requestClientSize(const QSize &) const override { return false; }
    bool requestClientGeometry(const QRect &, const QMargins &) const override { return false; }

    std::optional<bool> focus;
};

// The program's limit, made short: only what comes before it and after it counts.
constexpr int kLimitMs = 30;

} // namespace

class TestMenuFocus : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void opensOnceTheWindowHasTheFocus_data();
    void opensOnceTheWindowHasTheFocus();
    void reopensOnceAfterQtsLateWord_data();
    void reopensOnceAfterQtsLateWord();

private:
    std::unique_ptr<QWidget> m_window;
    FocusView *m_view = nullptr;
    MenuFocus *m_focus = nullptr;
    QList<QPoint> m_opened;
    bool m_applicationActive = false;
};

void TestMenuFocus::init()
{
    m_window = std::make_unique<QWidget>();
    m_view = new FocusView(m_window.get());
    m_opened.clear();
    m_applicationActive = false;
    m_focus = new MenuFocus(
        m_window.get(), m_view, [this](const QPoint &at) { m_opened << at; },
        [this] { return m_applicationActive; }, kLimitMs);
}

void TestMenuFocus::cleanup()
{
    m_window.reset();
}

void TestMenuFocus::opensOnceTheWindowHasTheFocus_data()
{
    QTest::addColumn<std::optional<bool>>("focus");
    QTest::addColumn<bool>("arrives");
    QTest::addColumn<int>("openedAtOnce");
    QTest::addColumn<int>("openedSoon");
    QTest::newRow("the window has it") << std::optional(true) << false << 1 << 1;
    QTest::newRow("the server cannot tell") << std::optional<bool>() << false << 1 << 1;
    QTest::newRow("another program has it, then the window")
        << std::optional(false) << true << 0 << 1;
    QTest::newRow("another program keeps it: open after the limit")
        << std::optional(false) << false << 0 << 1;
}

void TestMenuFocus::opensOnceTheWindowHasTheFocus()
{
    QFETCH(std::optional<bool>, focus);
    QFETCH(bool, arrives);
    QFETCH(int, openedAtOnce);
    QFETCH(int, openedSoon);
    m_view->focus = focus;
    const QPoint at(120, 340);
    m_focus->request(at);
    const int atOnce = int(m_opened.size());
    if (arrives) {
        m_view->focus = true;
        emit m_view->inputFocusArrived();
        // Queued: the menu waits for Qt to have handled the focus.
        QCoreApplication::processEvents();
    } else {
        QTest::qWait(kLimitMs * 3);
    }
    // A late word of the focus after the menu opened opens nothing more.
    emit m_view->inputFocusArrived();
    QCoreApplication::processEvents();
    QCOMPARE(QString("%1 at once, %2 soon, at %3")
                 .arg(atOnce)
                 .arg(m_opened.size())
                 .arg(m_opened.value(0).x()),
             QString("%1 at once, %2 soon, at %3").arg(openedAtOnce).arg(openedSoon).arg(120));
}

void TestMenuFocus::reopensOnceAfterQtsLateWord_data()
{
    QTest::addColumn<bool>("applicationActive");
    QTest::addColumn<std::optional<bool>>("focus");
    QTest::addColumn<bool>("late");
    QTest::addColumn<int>("opened");
    QTest::newRow("closed at once, Qt says inactive, the server says ours")
        << false << std::optional(true) << false << 2;
    QTest::newRow("closed with the application active")
        << true << std::optional(true) << false << 1;
    QTest::newRow("closed as the focus really went") << false << std::optional(false) << false << 1;
    QTest::newRow("the server cannot tell") << false << std::optional<bool>() << false << 1;
    QTest::newRow("closed after the limit") << false << std::optional(true) << true << 1;
}

void TestMenuFocus::reopensOnceAfterQtsLateWord()
{
    QFETCH(bool, applicationActive);
    QFETCH(std::optional<bool>, focus);
    QFETCH(bool, late);
    QFETCH(int, opened);
    m_view->focus = true;
    m_focus->request(QPoint(10, 20));
    QCOMPARE(m_opened.size(), 1);
    m_applicationActive = applicationActive;
    m_view->focus = focus;
    if (late)
        QTest::qWait(kLimitMs * 3);
    m_focus->hidden();
    QCoreApplication::processEvents();
    // Reopened once at most: the menu closed again the same way stays closed.
    m_focus->hidden();
    QCoreApplication::processEvents();
    QCOMPARE(m_opened.size(), opened);
    QCOMPARE(m_opened.last(), QPoint(10, 20));
}

QTEST_MAIN(TestMenuFocus)
#include "tst_menufocus.moc"
