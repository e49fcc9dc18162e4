// The rectangles a tick repaints for a hand: they hold every pixel of it, and little besides;
// and their union, which the tick draws and sends: every pixel of them once, nothing else.

#include "clock/dial/dial.h"
#include "clock/dial/handcover.h"
#include "tests/support/handtesting.h"

#include <QList>
#include <QRect>
#include <QRegion>
#include <QTest>

#include <vector>

using namespace orvanta;

Q_DECLARE_METATYPE(HandSegment)

namespace {

QRect toRect(const PixelBounds &b)
{
    return QRect(QPoint(b.left, b.top), QPoint(b.right, b.bottom));
}

QRegion segmentCover(const HandSegment &segment)
{
    std::vector<PixelBounds> pieces;
    coverSegment(segment, pieces);
    QRegion cover;
    for (const PixelBounds &piece : pieces)
        cover += toRect(piece);
    return cover;
}

} // namespace

class TestHandPaint : public QObject
{
    Q_OBJECT

private slots:
    void handCoverHoldsEveryPixelOfTheHand_data();
    void handCoverHoldsEveryPixelOfTheHand();
    void slantedHandCoverIsSmall();
    void unionIsDisjointBandsOfTheCovers_data();
    void unionIsDisjointBandsOfTheCovers();
    void unionAllocatesNothingOnceWarm();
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

void TestHandPaint::unionIsDisjointBandsOfTheCovers_data()
{
    // Segments whose covers overlap (all hands start at the centre), touch, lie apart, reach past
    // the face's edges or lie outside it.
    QTest::addColumn<QList<HandSegment>>("segments");
    QTest::addColumn<QSize>("size");
    const QSize face(400, 500);
    QTest::newRow("nothing") << QList<HandSegment>{} << face;
    QTest::newRow("one upright hand")
        << QList<HandSegment>{{{200, 260}, {200, 60}, 3, kBlack}} << face;
    QTest::newRow("old and new second hand")
        << QList<HandSegment>{{{200, 260}, {330, 130}, 1, kBlack},
                              {{200, 260}, {345, 150}, 1, kBlack}}
        << face;
    QTest::newRow("six hands from the centre")
        << QList<HandSegment>{{{200, 260}, {200, 60}, 3, kBlack},
                              {{200, 260}, {380, 260}, 3, kBlack},
                              {{200, 260}, {60, 400}, 1, kBlack},
                              {{200, 260}, {90, 120}, 1, kBlack},
                              {{190, 250}, {210, 270}, 1, kBlack},
                              {{200, 260}, {201, 470}, 3, kBlack}}
        << face;
    QTest::newRow("apart and touching") << QList<HandSegment>{{{10, 10}, {60, 10}, 1, kBlack},
                                                              {{10, 12}, {60, 12}, 1, kBlack},
                                                              {{300, 400}, {300, 480}, 3, kBlack}}
                                        << face;
    QTest::newRow("past the edges") << QList<HandSegment>{{{200, 260}, {-80, -40}, 3, kBlack},
                                                          {{200, 260}, {520, 640}, 1, kBlack}}
                                    << face;
    QTest::newRow("outside the face")
        << QList<HandSegment>{{{-50, -50}, {-10, -20}, 3, kBlack}} << face;
}

void TestHandPaint::unionIsDisjointBandsOfTheCovers()
{
    QFETCH(QList<HandSegment>, segments);
    QFETCH(QSize, size);
    HandCover cover;
    QRegion expected;
    for (const HandSegment &s : segments) {
        cover.add(s);
        expected += segmentCover(s);
    }
    expected &= QRect(QPoint(0, 0), size);

    const std::vector<PixelBounds> &united = cover.unite(size.width(), size.height());
    QRegion got;
    qint64 area = 0;
    for (size_t i = 0; i < united.size(); ++i) {
        const QRect r = toRect(united[i]);
        QVERIFY2(r.isValid(), "an empty rectangle");
        QVERIFY2(!got.intersects(r), qPrintable(QString("rectangle %1 overlaps another").arg(i)));
        got += r;
        area += qint64(r.width()) * r.height();
        // Top down, and left to right within a band, as the window system takes clip lists.
        if (i > 0) {
            const QRect before = toRect(united[i - 1]);
            QVERIFY2(before.top() < r.top()
                         || (before.top() == r.top() && before.right() < r.left()),
                     qPrintable(QString("rectangle %1 out of order").arg(i)));
        }
    }
    QCOMPARE(got, expected);
    qint64 expectedArea = 0;
    for (const QRect &r : expected)
        expectedArea += qint64(r.width()) * r.height();
    QCOMPARE(area, expectedArea);
}

void TestHandPaint::unionAllocatesNothingOnceWarm()
{
    // The tick's lists keep their room: the same hands again unite into the same storage.
    HandCover cover;
    const HandSegment a{{200, 260}, {330, 130}, 3, kBlack}, b{{200, 260}, {90, 400}, 1, kBlack};
    cover.add(a);
    cover.add(b);
    const PixelBounds *first = cover.unite(400, 500).data();
    const std::vector<PixelBounds> once = cover.unite(400, 500);
    cover.clear();
    cover.add(a);
    cover.add(b);
    const std::vector<PixelBounds> &again = cover.unite(400, 500);
    QCOMPARE(again.data(), first);
    QCOMPARE(again.size(), once.size());
}

QTEST_MAIN(TestHandPaint)
#include "tst_handpaint.moc"
