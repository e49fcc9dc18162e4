/*
 * Exercises the path from an exception thrown in a handler to the text the user or the log gets.
 * The text helpers are checked alone, by tables of message and expected wording. The remaining
 * tests throw inside guarded() or guard(), let the event loop run, and look at the box that opens
 * or at the lines that reach the log. The box opens from the event loop and not from the throwing
 * call, so these tests register their answer with answerNextBox() first, then fail, then wait with
 * QTRY_ macros.
 */
#include "shell/failure.h"
#include "shell/failureguard.h"
#include "tests/support/boxtesting.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <stdexcept>

using namespace orvanta;

namespace {

// Keeps the lines the shell logs, as Qt's default output writes them, for the lifetime of the
// object. The test library's own handler would otherwise take them.
class LogCapture
{
public:
    LogCapture()
    {
        // The list is static because a Qt message handler is a plain function with no object to
        // reach. Two captures alive at once would therefore share it, and a new one empties it so
        // that a test doesn't see lines from the test before.
        s_lines = {};
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    QStringList lines() const { return s_lines; }

private:
    // Messages of other categories are dropped while a capture lives, not passed on to the
    // previous handler. Formatting with Qt's default pattern puts the category in front, which is
    // why the tests expect "orvanta.shell: " before each message.
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (qstrcmp(context.category, "orvanta.shell") == 0)
            s_lines << qFormatLogMessage(type, context, message);
    }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

// A widget whose handlers fail when armed, each noting in the log when it returns.
class FailingWidget : public QWidget
{
public:
    explicit FailingWidget(QStringList &log)
        : m_log(log)
    {
    }
    // Set only once the widget is on screen, so the resize and paint events that come with showing
    // it don't fail.
    bool armed = false;

    // Throws with no guard of its own: the caller has to wrap it with guard().
    void failingSlot() { throw EOutOfResources("Panne du signal"); }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        if (!armed)
            return;
        // Disarmed before the throw, so a later resize or paint, such as one caused by the box
        // opening over the widget, adds no second failure and no extra log entry.
        armed = false;
        // guarded() swallows the exception, so the line after it still runs and notes the return.
        guarded([] { throw EOutOfResources("Panne du redimensionnement"); });
        m_log << "handler returned";
    }
    void paintEvent(QPaintEvent *) override
    {
        if (!armed)
            return;
        armed = false;
        guarded([] { throw EOutOfResources("Panne du dessin"); });
        m_log << "handler returned";
    }

private:
    // Refers to the test's own list, which must be declared before the widget to outlive it.
    QStringList &m_log;
};

} // namespace

class TestFailure : public QObject
{
    Q_OBJECT

private slots:
    void eventLoopFullStop_data();
    void eventLoopFullStop();
    void startupFullStop_data();
    void startupFullStop();
    void startupBoxText();
    void describesEveryKindOfFailure();
    void handlerFailureShowsOneBoxAtATime();
    void boxOpensOnlyAfterTheHandlerReturned_data();
    void boxOpensOnlyAfterTheHandlerReturned();
    void guardPassesArgumentsAndCatches();
    void failureLeftAtQuitIsLogged();
};

// The expected texts follow one rule: a full stop is added when the last character sorts after "."
// (0x2E). So "/" (0x2F), ":" and "?" get one, while "!", ")", "-" and a space don't. An empty
// message stays empty.
void TestFailure::eventLoopFullStop_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ends in a letter") << "Plus de ressources système"
                                      << "Plus de ressources système.";
    QTest::newRow("ends in a digit") << "Erreur 5"
                                     << "Erreur 5.";
    QTest::newRow("question mark") << "Pourquoi ?"
                                   << "Pourquoi ?.";
    QTest::newRow("colon") << "Cause :"
                           << "Cause :.";
    QTest::newRow("slash, just above the full stop") << "a/b/"
                                                     << "a/b/.";
    QTest::newRow("full stop") << "Fini."
                               << "Fini.";
    QTest::newRow("exclamation mark") << "Attention !"
                                      << "Attention !";
    QTest::newRow("closing parenthesis") << "(voir plus haut)"
                                         << "(voir plus haut)";
    QTest::newRow("hyphen") << "a-"
                            << "a-";
    QTest::newRow("trailing space") << "espace "
                                    << "espace ";
    QTest::newRow("accented letter") << "Créé"
                                     << "Créé.";
    QTest::newRow("empty") << ""
                           << "";
}

void TestFailure::eventLoopFullStop()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(withEventLoopFullStop(message), shown);
}

void TestFailure::startupFullStop_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "Pas assez de timers disponibles"
                            << "Pas assez de timers disponibles.";
    QTest::newRow("full stop") << "Fini."
                               << "Fini.";
    // Unlike the event loop's box, only a final "." suppresses the full stop here.
    QTest::newRow("exclamation mark") << "Attention !"
                                      << "Attention !.";
    QTest::newRow("space") << "espace "
                           << "espace .";
    // Empty stays empty here too, although it doesn't end in a full stop.
    QTest::newRow("empty") << ""
                           << "";
}

void TestFailure::startupFullStop()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(withStartupFullStop(message), shown);
}

void TestFailure::startupBoxText()
{
    QCOMPARE(startupFailureText("EOutOfResources", "orvanta", 0x4a3f1c,
                                "Pas assez de timers disponibles"),
             QString("Exception EOutOfResources dans le module orvanta à 004A3F1C.\n"
                     "Pas assez de timers disponibles."));
    // Addresses wider than 32 bits keep their low eight digits.
    QVERIFY(
        startupFailureText("E", "m", quintptr(0x12345678abcdULL), "x").contains(u"à 5678ABCD."));
}

void TestFailure::describesEveryKindOfFailure()
{
    // Throws for real and describes the exception inside the catch block, because
    // std::current_exception() is null outside one. The empty description is returned only if the
    // thrower didn't throw.
    const auto describe = [](auto thrower) {
        try {
            thrower();
        } catch (...) {
            return describeFailure(std::current_exception());
        }
        return FailureDescription{};
    };

    const FailureDescription own =
        describe([] { throw EOutOfResources("Pas assez de timers disponibles"); });
    QCOMPARE(own.kindName, QString("EOutOfResources"));
    QCOMPARE(own.message, QString("Pas assez de timers disponibles"));
    // Only checked for being set, as its value depends on where the code is loaded.
    QVERIFY(own.address != 0);

    const FailureDescription standard = describe([] { throw std::runtime_error("disque plein"); });
    QCOMPARE(standard.kindName, QString("std::runtime_error"));
    QCOMPARE(standard.message, QString("disque plein"));

    // An int carries no text, so the message must come back empty.
    const FailureDescription foreign = describe([] { throw 42; });
    QCOMPARE(foreign.message, QString());
}

void TestFailure::handlerFailureShowsOneBoxAtATime()
{
    QStringList boxes;
    int visibleBoxes = 0;
    LogCapture log;

    // While the first box is open, a second failure arrives; then the box is answered.
    answerNextBox(this, [&](QMessageBox *box) {
        boxes << box->windowTitle() + "|" + box->text();
        // Fails while the first box is still open, then runs the event loop so that a second box,
        // if one were queued, would have opened before the count below.
        guarded([] { throw EOutOfResources("Seconde panne"); });
        QCoreApplication::processEvents();
        const QWidgetList windows = QApplication::topLevelWidgets();
        visibleBoxes = int(std::count_if(windows.begin(), windows.end(), [](QWidget *w) {
            // topLevelWidgets() lists hidden windows as well, so visibility has to be tested.
            return qobject_cast<QMessageBox *>(w) && w->isVisible();
        }));
    });
    guarded([] { throw EOutOfResources("Plus de ressources système"); });
    // Nothing is shown from inside the handler, and a failure right after it waits for no box
    // of its own.
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    guarded([] { throw EOutOfResources("Panne suivante"); });
    QVERIFY(boxes.isEmpty());

    QTRY_COMPARE(boxes, QStringList{"VUDIDO Orvanta|Plus de ressources système."});
    QCOMPARE(visibleBoxes, 1);
    // The first box must be gone before the next failure, or that one would be logged instead of
    // shown.
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    // The failure that got the box is absent from the log; the two others appear in the order they
    // happened, the one before the box opened first.
    QCOMPARE(log.lines(),
             (QStringList{"orvanta.shell: Panne suivante.", "orvanta.shell: Seconde panne."}));

    // After OK the next failure shows a box again.
    answerNextBox(this, [&](QMessageBox *box) { boxes << box->text(); });
    // An empty message still opens a box, with empty text and no full stop, and adds nothing to
    // the two lines logged.
    guarded([] { throw std::runtime_error(""); });
    QTRY_COMPARE(boxes.size(), 2);
    QCOMPARE(boxes.last(), QString());
    QCOMPARE(log.lines().size(), 2);
}

void TestFailure::boxOpensOnlyAfterTheHandlerReturned_data()
{
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QString>("message");
    QTest::newRow("resize") << "resize"
                            << "Panne du redimensionnement.";
    QTest::newRow("paint") << "paint"
                           << "Panne du dessin.";
    QTest::newRow("timer through guard()") << "timer"
                                           << "Panne du signal.";
}

void TestFailure::boxOpensOnlyAfterTheHandlerReturned()
{
    QFETCH(QString, handler);
    QFETCH(QString, message);
    QStringList log;
    FailingWidget widget(log);
    widget.resize(100, 80);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));

    answerNextBox(this, [&](QMessageBox *box) { log << "box: " + box->text(); });
    widget.armed = true;
    // On a visible widget resize() and repaint() call their handlers before returning, whereas the
    // timer's handler runs from the event loop.
    if (handler == "resize") {
        widget.resize(120, 90);
    } else if (handler == "paint") {
        widget.repaint();
    } else {
        // The widget's own events must not fail in this case, since they would add entries to the
        // log.
        widget.armed = false;
        QTimer::singleShot(0, &widget, [&] {
            guard(&widget, &FailingWidget::failingSlot)();
            log << "handler returned";
        });
    }
    QTRY_COMPARE(log.size(), 2);
    // The order of the two entries is the point: a box opened from inside the handler would have
    // put its line first.
    QCOMPARE(log, (QStringList{"handler returned", "box: " + message}));
}

void TestFailure::guardPassesArgumentsAndCatches()
{
    struct Receiver
    {
        QStringList seen;
        int note(const QString &text, int number)
        {
            // Noted before the throw, so "b-2" shows that the failing call did receive its
            // arguments.
            seen << text + QString::number(number);
            if (number < 0)
                throw EOutOfResources("Nombre négatif");
            return number;
        }
    } receiver;
    QString shown;
    answerNextBox(this, [&](QMessageBox *box) { shown = box->text(); });
    const auto handler = guard(&receiver, &Receiver::note);
    handler(QStringLiteral("a"), 1);
    handler(QStringLiteral("b"), -2);
    QCOMPARE(receiver.seen, (QStringList{"a1", "b-2"}));
    QTRY_COMPARE(shown, QString("Nombre négatif."));

    // A callable keeps its own state from one call to the next.
    int calls = 0;
    // The counter lives in the callable itself: running a fresh copy at each call would leave
    // calls at 1 instead of 2.
    auto counting = guard([&calls, kept = 0]() mutable { calls = ++kept; });
    counting();
    counting();
    QCOMPARE(calls, 2);
}

void TestFailure::failureLeftAtQuitIsLogged()
{
    // A handler fails in the turn of the event loop that ends it (the window was closed): its box
    // can no longer be shown, so the failure goes to the log rather than nowhere, and only there.
    LogCapture log;
    // Queued before exec() so that the failure and quit() happen in the same callback, leaving the
    // loop no later turn in which to open the box.
    QTimer::singleShot(0, qApp, [] {
        guarded([] { throw EOutOfResources("Panne en fermant"); });
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    QCOMPARE(log.lines(), QStringList{"orvanta.shell: Panne en fermant."});
    // Gives a box left over from the ended loop its chance to open, so the check below means
    // something.
    QCoreApplication::processEvents();
    QVERIFY(QApplication::activeModalWidget() == nullptr);

    // The next failure is shown in a box as before.
    QString shown;
    answerNextBox(this, [&](QMessageBox *box) { shown = box->text(); });
    guarded([] { throw EOutOfResources("Panne suivante"); });
    QTRY_COMPARE(shown, QString("Panne suivante."));
}

QTEST_MAIN(TestFailure)
#include "tst_failure.moc"
