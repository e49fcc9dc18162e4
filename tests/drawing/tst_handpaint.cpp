// The rectangles a tick repaints for a hand: they hold every pixel of it, and little besides.

#include "clock/dial/dial.h"
#include "clock/drawing/handpaint.h"
#include "tests/support/handtesting.h"

#include <QRegion>
#include <QTest>

using namespace orvanta;

class TestHandPaint : public QObject
{
    Q_OBJECT

private slots:
    void handCoverHoldsEveryPixelOfTheHand_data();
    void handCoverHoldsEveryPixelOfTheHand();
    void slantedHandCoverIsSmall();
};

void TestHandPaint::handCoverHoldsEveryPixelOfTheHand_data()
{
    // Hands all round the dial, thin and thick, short and long: a tick repaints only the cover,
    // so a pixel of the hand outside it would stay on screen after the hand moved on.
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("second");
    QTest::addColumn<int>("width");
    for (const int length : {3, 40, 180, 900})
        for (int second = 0; second < 60; second += 4)
            for (const int width : {1, 3})
                QTest::addRow("length %d, second %d, width %d", length, second, width)
                    << length << second << width;
}

void TestHandPaint::handCoverHoldsEveryPixelOfTheHand()
{
    QFETCH(int, length);
    QFETCH(int, second);
    QFETCH(int, width);
    const Offset o = handOffset(ComputeClockAngles(0, 0, second).SecondAngle, length);
    const HandSegment s{{200, 260}, {200 + o.dx, 260 - o.dy}, width, kBlack};
    const QRegion cover = segmentCover(s);
    int outside = 0;
    testing::rasterizeWhole(s,
                            [&](int x, int y) { outside += cover.contains(QPoint(x, y)) ? 0 : 1; });
    // Pixels of the hand the cover misses, and whether the cover stays inside the hand's box.
    QCOMPARE(QString("%1 outside, within bounds: %2")
                 .arg(outside)
                 .arg(testing::segmentRect(s).contains(cover.boundingRect())),
             QString("0 outside, within bounds: 1"));
}

void TestHandPaint::slantedHandCoverIsSmall()
{
    // A slanted hand is covered by far fewer pixels than the box around it.
    const HandSegment slanted{{200, 260}, {330, 130}, 1, kBlack};
    qint64 area = 0;
    for (const QRect &r : segmentCover(slanted))
        area += qint64(r.width()) * r.height();
    const QRect box = testing::segmentRect(slanted);
    QVERIFY2(area * 3 < qint64(box.width()) * box.height(),
             qPrintable(QString("cover of %1 pixels").arg(area)));
}

QTEST_MAIN(TestHandPaint)
#include "tst_handpaint.moc"
