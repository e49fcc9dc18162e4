// The width rule on a widget of Qt's offscreen platform, with a window system of the test's own in
// place of the X server: what it asks of that window system, what it leaves alone, and what it
// tells through its logging category (orvanta.widthrule), which the real-window tests read.

#include "clock/widthrule/widthrule.h"
#include "shell/nativeview.h"

#include <QLoggingCategory>
#include <QMargins>
#include <QRect>
#include <QResizeEvent>
#include <QSize>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <utility>

using namespace orvanta;

namespace {

class FakeView : public NativeView
{
public:
    using NativeView::NativeView;

    bool isAvailable() const override { return available; }
    std::optional<QRect> clientGeometry() const override
    {
        return available ? std::optional<QRect>(client) : std::nullopt;
    }
    std::optional<QMargins> frameExtents() const override
    {
        return available && framed ? std::optional<QMargins>(frame) : std::nullopt;
    }
    std::optional<bool> maximized() const override
    {
        return available ? std::optional<bool>(serverMaximized) : std::nullopt;
    }
    bool pointerButtonHeld() const override { return buttonHeld; }
    bool pointerGrabbedElsewhere() const override
    {
        ++probes;
        return false;
    }
    bool syncRequested() const override { return syncPending; }
    bool takeSyncRequest() override { return std::exchange(syncPending, false); }
    std::optional<bool> syncAnswered() const override { return stepDrawn; }
    std::optional<bool> holdsInputFocus() const override { return std::nullopt; }
    // A window manager that grants every request, as soon as the rule is back in the event loop:
    // the server has the size, Qt hears of it and the window system tells the rule.
    bool requestClientSize(const QSize &size) const override
    {
        if (!available)
            return false;
        requests.append(size);
        auto *view = const_cast<FakeView *>(this);
        QTimer::singleShot(0, view, [view, size] {
            view->client.setSize(size);
            view->window->resize(size);
            emit view->changed();
        });
        return true;
    }

    // A window manager that tiles the window as sway does: asked for another geometry, it drops the
    // maximized state and keeps the tile, and the server tells nothing.
    bool requestClientGeometry(const QRect &area, const QMargins &) const override
    {
        if (!available)
            return false;
        geometries.append(area);
        const_cast<FakeView *>(this)->serverMaximized = false;
        return true;
    }

    QWidget *window = nullptr;
    bool available = true;
    bool serverMaximized = false;
    // Whether the window manager tells the frame; sway tells none.
    bool framed = true;
    QRect client;
    QMargins frame;
    bool buttonHeld = false;
    bool syncPending = false;
    std::optional<bool> stepDrawn;
    mutable int probes = 0;
    mutable QList<QSize> requests;
    mutable QList<QRect> geometries;
};

// The sizes a widget is resized to; each brings the rule back, as the clock's resize does.
class ResizeLog : public QObject
{
public:
    ResizeLog(QWidget *widget, WidthRule *rule)
        : m_rule(rule)
    {
        widget->installEventFilter(this);
    }

    QList<QSize> sizes;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize) {
            sizes.append(static_cast<QResizeEvent *>(event)->size());
            m_rule->schedule();
        }
        return false;
    }

private:
    WidthRule *m_rule;
};

} // namespace

class TestWidthRule : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void asksAndRestsOnceGranted();
    void holdsOffWhileTheButtonIsHeld();
    void asksQtWithoutAServer();
    void keepsTheTileItIsGiven();

private:
    // What the rule told since the test began, a message a line.
    QList<QByteArray> traced() const { return s_told; }
    static void note(QtMsgType type, const QMessageLogContext &context, const QString &message);

    static inline QList<QByteArray> s_told;
    static inline QtMessageHandler s_previous = nullptr;
    QWidget *m_window = nullptr;
    FakeView *m_view = nullptr;
    WidthRule *m_rule = nullptr;
};

void TestWidthRule::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("orvanta.widthrule.debug=true"));
    s_previous = qInstallMessageHandler(&TestWidthRule::note);
}

void TestWidthRule::note(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtDebugMsg && qstrcmp(context.category, "orvanta.widthrule") == 0)
        s_told << message.toUtf8();
    else if (s_previous)
        s_previous(type, context, message);
}

void TestWidthRule::init()
{
    s_told.clear();
    m_window = new QWidget;
    m_window->setGeometry(100, 100, 400, 500);
    m_view = new FakeView(m_window);
    m_view->window = m_window;
    m_view->client = QRect(100, 100, 400, 500);
    m_view->frame = QMargins(4, 26, 4, 4);
    m_rule = new WidthRule(m_window, m_view);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestWidthRule::cleanup()
{
    delete m_window;
}

void TestWidthRule::asksAndRestsOnceGranted()
{
    m_rule->schedule();
    QTRY_COMPARE(traced().size(), 4);
    QCOMPARE(m_view->requests, QList<QSize>{QSize(412, 500)});
    QCOMPARE(traced(), (QList<QByteArray>{"width asks 408 530 420", "phase awaiting an answer",
                                          "width rests 420 530", "phase at rest"}));
    // Once, before the request: the rest asked nothing of the pointer.
    QCOMPARE(m_view->probes, 1);
}

void TestWidthRule::holdsOffWhileTheButtonIsHeld()
{
    m_view->buttonHeld = true;
    m_view->syncPending = true;
    m_rule->schedule();
    QTRY_VERIFY(traced().count("width waits") >= 2);
    // Asked nothing of the pointer, and the step asked about is not taken while the button is held.
    QCOMPARE(m_view->probes, 0);
    QVERIFY(m_view->syncPending);
    m_view->buttonHeld = false;
    QTRY_VERIFY(traced().contains("phase waiting for the next step"));
    QVERIFY(!m_view->syncPending);
    QList<QByteArray> lines = traced();
    lines = lines.mid(0, lines.indexOf("phase waiting for the next step") + 1);
    QCOMPARE(lines.first(), "width waits");
    lines.removeAll("width waits");
    QCOMPARE(lines, (QList<QByteArray>{"phase waiting for the release", "width waits for a step",
                                       "phase waiting for the next step"}));
}

void TestWidthRule::asksQtWithoutAServer()
{
    // Without a server Qt's own frame counts: 2 px all round on this platform.
    m_view->available = false;
    m_rule->schedule();
    QTRY_COMPARE(m_window->size(), QSize(395, 500));
    m_rule->schedule();
    QTRY_COMPARE(traced().size(), 4);
    QCOMPARE(traced(), (QList<QByteArray>{"width asks 404 504 399", "phase asked through Qt",
                                          "width rests 399 504", "phase at rest"}));
}

void TestWidthRule::keepsTheTileItIsGiven()
{
    // No frame around the window, as under sway.
    m_window->setWindowFlag(Qt::FramelessWindowHint);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    const QSize normal = m_window->size();
    m_window->setWindowState(Qt::WindowMaximized);
    QTRY_VERIFY(m_window->isMaximized() && m_window->size() != normal);
    const QSize tile = m_window->size();
    m_view->client = m_window->geometry();
    m_view->framed = false;
    m_view->serverMaximized = true;
    ResizeLog resized(m_window, m_rule);
    m_rule->schedule();
    QTRY_VERIFY(traced().contains("phase size imposed"));
    // Asked past Qt, which would take the geometry for the window's at once: the widget, and so
    // the face, never had a size the window manager did not give. (Qt's offscreen platform, unlike
    // its X11 one, puts back the normal geometry itself when the state goes.)
    QCOMPARE(m_view->geometries.size(), 1);
    const QRect asked = m_view->geometries.first();
    QCOMPARE(asked.topLeft(), m_view->client.topLeft());
    QCOMPARE(asked.height(), tile.height());
    QVERIFY(asked.width() < tile.width());
    QVERIFY2(!resized.sizes.contains(asked.size()), "the widget took the size asked for");
    QVERIFY(m_view->requests.isEmpty());
    // The state gone and the tile kept: the tile is imposed at the answer's time, not asked for
    // again. (Between the two, the widget follows the server where the platform moved it.)
    const QByteArray outer =
        QByteArray::number(tile.width()) + ' ' + QByteArray::number(tile.height());
    const QList<QByteArray> told = traced();
    QCOMPARE(told.mid(0, 2),
             (QList<QByteArray>{"width asks " + outer + ' ' + QByteArray::number(asked.width()),
                                "phase awaiting an answer"}));
    QCOMPARE(told.mid(told.size() - 2),
             (QList<QByteArray>{"width rests " + outer, "phase size imposed"}));
    QCOMPARE(told.count("width unanswered"), 0);
    QCOMPARE(m_window->size(), tile);
}

QTEST_MAIN(TestWidthRule)
#include "tst_widthrule.moc"
