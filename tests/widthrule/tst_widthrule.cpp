// The width rule on a widget of Qt's offscreen platform, with a window system of the test's own in
// place of the X server: what it asks of that window system, what it leaves alone, and what it
// tells through its logging category (orvanta.widthrule), which the real-window tests read.

#include "clock/widthrule/widthrule.h"
#include "shell/nativeview.h"

#include <QLoggingCategory>
#include <QMargins>
#include <QRect>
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
        return available ? std::optional<QMargins>(frame) : std::nullopt;
    }
    std::optional<bool> maximized() const override
    {
        return available ? std::optional<bool>(false) : std::nullopt;
    }
    bool pointerButtonHeld() const override { return buttonHeld; }
    bool pointerGrabbedElsewhere() const override
    {
        ++probes;
        return false;
    }
    bool syncRequested() const override { return syncPending; }
    bool takeSyncRequest() override { return std::exchange(syncPending, false); }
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

    QWidget *window = nullptr;
    bool available = true;
    QRect client;
    QMargins frame;
    bool buttonHeld = false;
    bool syncPending = false;
    mutable int probes = 0;
    mutable QList<QSize> requests;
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

QTEST_MAIN(TestWidthRule)
#include "tst_widthrule.moc"
