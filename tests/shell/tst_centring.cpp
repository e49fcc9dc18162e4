// The centring both windows are placed by when first shown.

#include "shell/centring.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTest>

#include <limits>

// Rows pair a screen rectangle and an outer window size with the origin expected; the geometry is
// plain arithmetic, so no display is needed.
class TestCentring : public QObject
{
    Q_OBJECT

private slots:
    // The origin is the screen's corner plus half the spare room on each axis, where negative
    // spare room counts as none: (800 - 304) / 2 = 248 and (600 - 276) / 2 = 162.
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
        // Halving the shortage of 104 would put the left edge at -52; the expected 0 keeps it on
        // screen.
        QTest::newRow("wider than the screen")
            << QRect(0, 0, 200, 600) << QSize(304, 276) << QPoint(0, 162);
        QTest::newRow("taller than the screen")
            << QRect(0, 0, 800, 100) << QSize(304, 276) << QPoint(248, 0);
        // The halves are added to the screen's own corner: 1024 + 248 and -200 + 162.
        QTest::newRow("second screen")
            << QRect(1024, -200, 800, 600) << QSize(304, 276) << QPoint(1272, -38);

        // Geometry at the ends of int's range, as a platform with an absurd scale reports it:
        // QRect::width() of the first screen overflows.
        constexpr int kMax = std::numeric_limits<int>::max();
        constexpr int kMin = std::numeric_limits<int>::min();
        // The screen is 2147483648 pixels wide, so x is (2147483648 - 304) / 2.
        QTest::newRow("screen reaching to the largest int")
            << QRect(QPoint(0, 0), QPoint(kMax, kMax)) << QSize(304, 276)
            << QPoint(1073741672, 1073741686);
        QTest::newRow("screen spanning every int")
            << QRect(QPoint(kMin, kMin), QPoint(kMax, kMax)) << QSize(0, 0) << QPoint(0, 0);
        QTest::newRow("window of the largest size")
            << QRect(0, 0, 800, 600) << QSize(kMax, kMax) << QPoint(0, 0);
        // Half the spare room is 2147483648 here, one above the largest int, so the origin stops
        // at that limit.
        QTest::newRow("window of the smallest size stays within int")
            << QRect(QPoint(0, 0), QPoint(kMax, kMax)) << QSize(kMin, kMin) << QPoint(kMax, kMax);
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
