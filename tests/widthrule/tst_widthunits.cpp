// The width rule on a scaled desktop: the server's pixels turned into Qt's as Qt turns them, and a
// window that settles at once, whatever the scale, when the rule works in the server's pixels.

#include "clock/dial/dial.h"
#include "clock/widthrule/ruledsize.h"
#include "shell/pixelscale.h"

#include <QMargins>
#include <QRect>
#include <QSize>
#include <QTest>
#include <QWidget>

using namespace orvanta;

class TestWidthUnits : public QObject
{
    Q_OBJECT

private slots:
    void serverPixelsInQt_data();
    void serverPixelsInQt();
    void qtInStepWithTheServer_data();
    void qtInStepWithTheServer();
    void settlesAtEveryScale_data();
    void settlesAtEveryScale();
    void boundedByTheScreens_data();
    void boundedByTheScreens();
};

void TestWidthUnits::serverPixelsInQt_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QPoint>("screenOrigin");
    QTest::addColumn<QRect>("server");
    QTest::addColumn<QRect>("logical");

    // Each side rounded to the nearest of Qt's pixels: 547 / 1.25 = 437.6, 548 / 1.25 = 438.4.
    QTest::newRow("100 %") << 1.0 << QPoint() << QRect(10, 20, 547, 691) << QRect(10, 20, 547, 691);
    QTest::newRow("125 %, rounded up")
        << 1.25 << QPoint() << QRect(11, 22, 547, 691) << QRect(9, 18, 438, 553);
    QTest::newRow("125 %, rounded down")
        << 1.25 << QPoint() << QRect(10, 20, 548, 692) << QRect(8, 16, 438, 554);
    QTest::newRow("150 %") << 1.5 << QPoint() << QRect(3, 7, 787, 788) << QRect(2, 5, 525, 525);
    QTest::newRow("200 %, halves away from zero")
        << 2.0 << QPoint() << QRect(1, 3, 547, 1105) << QRect(1, 2, 274, 553);
    // A screen's top-left corner is the same point in both: a second screen right of the first.
    QTest::newRow("200 %, second screen")
        << 2.0 << QPoint(1280, 0) << QRect(1300, 40, 876, 1106) << QRect(1290, 20, 438, 553);
    QTest::newRow("50 %") << 0.5 << QPoint() << QRect(5, 6, 219, 276) << QRect(10, 12, 438, 552);
}

void TestWidthUnits::serverPixelsInQt()
{
    QFETCH(qreal, ratio);
    QFETCH(QPoint, screenOrigin);
    QFETCH(QRect, server);
    QFETCH(QRect, logical);
    QCOMPARE(PixelScale(ratio, screenOrigin).toLogical(server), logical);
}

void TestWidthUnits::qtInStepWithTheServer_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QSize>("server");
    QTest::addColumn<QSize>("inQt");
    QTest::addColumn<bool>("inStep");

    QTest::newRow("100 %, same size") << 1.0 << QSize(436, 526) << QSize(436, 526) << true;
    // A window manager that granted a pixel less than Qt asked for: Qt kept its own size.
    QTest::newRow("100 %, a pixel apart") << 1.0 << QSize(436, 525) << QSize(436, 526) << false;
    // Qt's own window of 526 made 788 server pixels high at 150 %, where 526 x 1.5 is 789.
    QTest::newRow("150 %, Qt's window at an odd place")
        << 1.5 << QSize(648, 788) << QSize(432, 526) << true;
    QTest::newRow("125 %, rounded") << 1.25 << QSize(547, 691) << QSize(438, 553) << true;
    QTest::newRow("200 %, odd server size") << 2.0 << QSize(811, 1023) << QSize(405, 512) << true;
    // The sizes of the old fault: the server's pixels taken for Qt's.
    QTest::newRow("200 %, server pixels taken for Qt's")
        << 2.0 << QSize(834, 1052) << QSize(834, 1052) << false;
    QTest::newRow("125 %, two Qt pixels apart")
        << 1.25 << QSize(547, 691) << QSize(440, 553) << false;
    QTest::newRow("a size another program asked for")
        << 1.5 << QSize(65535, 65535) << QSize(432, 526) << false;
}

void TestWidthUnits::qtInStepWithTheServer()
{
    QFETCH(qreal, ratio);
    QFETCH(QSize, server);
    QFETCH(QSize, inQt);
    QFETCH(bool, inStep);
    QCOMPARE(PixelScale(ratio, QPoint()).fits(server, inQt), inStep);
}

void TestWidthUnits::settlesAtEveryScale_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<int>("requests");

    // Frames as the window managers drew them on those desktops (left, top, right, bottom).
    QTest::newRow("100 %") << 1.0 << QMargins(1, 22, 1, 5) << 1;
    QTest::newRow("125 %") << 1.25 << QMargins(1, 26, 1, 5) << 1;
    QTest::newRow("150 %") << 1.5 << QMargins(1, 28, 1, 5) << 1;
    QTest::newRow("175 %") << 1.75 << QMargins(2, 33, 2, 6) << 1;
    QTest::newRow("200 %") << 2.0 << QMargins(1, 36, 1, 5) << 1;
    // The design size follows the rule by itself.
    QTest::newRow("200 %, no frame") << 2.0 << QMargins() << 0;
    QTest::newRow("50 %") << 0.5 << QMargins(1, 22, 1, 5) << 1;
}

void TestWidthUnits::settlesAtEveryScale()
{
    // The window starts at its design size in Qt's pixels and a window manager grants every
    // request; Qt then takes the server's size in its own pixels, as QSize's product rounds. The
    // rule must ask at most once, find Qt in step with the server at every look, and then rest
    // with the outer width the rule ties to the outer height: no look may ask again.
    QFETCH(qreal, ratio);
    QFETCH(QMargins, frame);
    QFETCH(int, requests);
    const PixelScale scale(ratio, QPoint());
    const QSize unbounded(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Qt asks for the design size in the server's pixels and takes what the server has back.
    QSize server = QSize(kDesignClientWidth, kDesignClientHeight) * ratio;
    QSize inQt = server * (qreal(1) / ratio);
    int asked = 0;
    for (int look = 0; look < 4; ++look) {
        QVERIFY(scale.fits(server, inQt));
        const std::optional<QSize> ruled =
            ruledClientSize(server, frame, boundInServerPixels(unbounded, scale));
        if (!ruled)
            break;
        ++asked;
        server = *ruled;
        inQt = server * (qreal(1) / ratio);
    }
    QCOMPARE(asked, requests);
    const QSize outer = server.grownBy(frame);
    QCOMPARE(outer.width(), proportionalWidth(outer.height()));
}

void TestWidthUnits::boundedByTheScreens_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QSize>("ruled");

    const QMargins frame(1, 22, 1, 5);
    // The desktop is 1280 x 1024 server pixels: 640 x 512 of Qt's at 200 %. The frame (27 pixels
    // high) must fit on it too.
    QTest::newRow("65535 square, 100 %")
        << 1.0 << QSize(65533, 65508) << QSize(proportionalWidth(1024) - 2, 1024 - 27);
    QTest::newRow("65535 square, 200 %")
        << 2.0 << QSize(65533, 65508) << QSize(proportionalWidth(1024) - 2, 1024 - 27);
    QTest::newRow("a client as tall as the screen loses the frame's height")
        << 1.0 << QSize(300, 1024) << QSize(proportionalWidth(1024) - 2, 1024 - 27);
    QTest::newRow("as tall as the screen, frame included, is still possible")
        << 1.0 << QSize(300, 1024 - 27) << QSize(proportionalWidth(1024) - 2, 1024 - 27);
    QTest::newRow("ordinary, unbounded")
        << 1.0 << QSize(300, 500) << QSize(proportionalWidth(527) - 2, 500);
}

void TestWidthUnits::boundedByTheScreens()
{
    QFETCH(qreal, ratio);
    QFETCH(QSize, client);
    QFETCH(QSize, ruled);
    const PixelScale scale(ratio, QPoint());
    const QSize most = boundInServerPixels(QSize(1280, 1024) * (qreal(1) / ratio), scale);
    QCOMPARE(ruledClientSize(client, QMargins(1, 22, 1, 5), most), std::optional<QSize>(ruled));
}

QTEST_APPLESS_MAIN(TestWidthUnits)
#include "tst_widthunits.moc"
