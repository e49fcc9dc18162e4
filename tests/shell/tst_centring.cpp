// The centring both windows are placed by when first shown.

#include "shell/centring.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTest>

class TestCentring : public QObject
{
    Q_OBJECT

private slots:
    void centredOrigin_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QSize>("outer");
        QTest::addColumn<QPoint>("origin");

        QTest::newRow("fits") << QRect(0, 0, 800, 600) << QSize(304, 276) << QPoint(248, 162);
        QTest::newRow("odd spare pixels round down")
            << QRect(0, 0, 801, 601) << QSize(300, 250) << QPoint(250, 175);
        QTest::newRow("exactly the screen")
            << QRect(0, 0, 304, 276) << QSize(304, 276) << QPoint(0, 0);
        QTest::newRow("wider than the screen")
            << QRect(0, 0, 200, 600) << QSize(304, 276) << QPoint(0, 162);
        QTest::newRow("taller than the screen")
            << QRect(0, 0, 800, 100) << QSize(304, 276) << QPoint(248, 0);
        QTest::newRow("second screen")
            << QRect(1024, -200, 800, 600) << QSize(304, 276) << QPoint(1272, -38);
    }

    void centredOrigin()
    {
        QFETCH(QRect, screen);
        QFETCH(QSize, outer);
        QFETCH(QPoint, origin);
        QCOMPARE(orvanta::centredOrigin(screen, outer), origin);
    }
};

QTEST_GUILESS_MAIN(TestCentring)
#include "tst_centring.moc"
