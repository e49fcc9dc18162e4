#include "failure.h"
#include "failureguard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <stdexcept>
#include <unistd.h>

using namespace orvanta;

// Sends everything written to stderr into a file for the lifetime of the object.
class StderrCapture
{
public:
    StderrCapture()
    {
        m_file.open();
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~StderrCapture() { restore(); }
    QString text()
    {
        restore();
        m_file.seek(0);
        return QString::fromLocal8Bit(m_file.readAll());
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }
    QTemporaryFile m_file;
    int m_saved = -1;
};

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
};

void TestFailure::eventLoopFullStop_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ends in a letter") << "Plus de ressources système" << "Plus de ressources système.";
    QTest::newRow("ends in a digit") << "Erreur 5" << "Erreur 5.";
    QTest::newRow("question mark") << "Pourquoi ?" << "Pourquoi ?.";
    QTest::newRow("colon") << "Cause :" << "Cause :.";
    QTest::newRow("slash, just above the full stop") << "a/b/" << "a/b/.";
    QTest::newRow("full stop") << "Fini." << "Fini.";
    QTest::newRow("exclamation mark") << "Attention !" << "Attention !";
    QTest::newRow("closing parenthesis") << "(voir plus haut)" << "(voir plus haut)";
    QTest::newRow("hyphen") << "a-" << "a-";
    QTest::newRow("trailing space") << "espace " << "espace ";
    QTest::newRow("accented letter") << "Créé" << "Créé.";
    QTest::newRow("empty") << "" << "";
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
    QTest::newRow("letter") << "Pas assez de timers disponibles" << "Pas assez de timers disponibles.";
    QTest::newRow("full stop") << "Fini." << "Fini.";
    // Unlike the event loop's box, only a final "." suppresses the full stop here.
    QTest::newRow("exclamation mark") << "Attention !" << "Attention !.";
    QTest::newRow("space") << "espace " << "espace .";
    QTest::newRow("empty") << "" << "";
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
    QVERIFY(startupFailureText("E", "m", quintptr(0x12345678abcdULL), "x").contains(u"à 5678ABCD."));
}

void TestFailure::describesEveryKindOfFailure()
{
    const auto describe = [](auto thrower) {
        try {
            thrower();
        } catch (...) {
            return describeFailure(std::current_exception());
        }
        return FailureDescription{};
    };

    const FailureDescription own = describe([] { throw EOutOfResources("Pas assez de timers disponibles"); });
    QCOMPARE(own.kindName, QString("EOutOfResources"));
    QCOMPARE(own.message, QString("Pas assez de timers disponibles"));
    QVERIFY(own.address != 0);

    const FailureDescription standard = describe([] { throw std::runtime_error("disque plein"); });
    QCOMPARE(standard.kindName, QString("std::runtime_error"));
    QCOMPARE(standard.message, QString("disque plein"));

    const FailureDescription foreign = describe([] { throw 42; });
    QCOMPARE(foreign.message, QString());
}

void TestFailure::handlerFailureShowsOneBoxAtATime()
{
    QStringList boxes;
    bool nestedFailureDone = false;
    StderrCapture capture;

    // While the first box is open, a second failure arrives; then the box is answered.
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        boxes << box->windowTitle() + "|" + box->text();
        guarded([] { throw EOutOfResources("Seconde panne"); });
        nestedFailureDone = true;
        const QWidgetList windows = QApplication::topLevelWidgets();
        QCOMPARE(std::count_if(windows.begin(), windows.end(), [](QWidget *w) {
                     return qobject_cast<QMessageBox *>(w) && w->isVisible();
                 }),
                 1);
        box->button(QMessageBox::Ok)->click();
    });
    guarded([] { throw EOutOfResources("Plus de ressources système"); });

    QVERIFY(nestedFailureDone);
    QCOMPARE(boxes, QStringList{"VUDIDO Orvanta|Plus de ressources système."});
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QCOMPARE(capture.text(), QString("orvanta: Seconde panne.\n"));

    // After OK the next failure shows a box again.
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        boxes << box->text();
        box->button(QMessageBox::Ok)->click();
    });
    guarded([] { throw std::runtime_error(""); });
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes.last(), QString());
}

QTEST_MAIN(TestFailure)
#include "tst_failure.moc"
