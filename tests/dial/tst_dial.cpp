/*
 * Checks the dial arithmetic from client size to plotted pixels: scaling the geometry, turning a
 * time into six-byte angles, turning angles and geometry into six hand segments, and rasterizing
 * those segments whole or clipped. Expected numbers are written out where rounding matters, while
 * rasterized pixels are compared with two slower reference routines kept here. ComputeClockAngles
 * feeds BuildHandSegments, and handOffset supplies the hand ends for the raster sweeps, so a
 * changed rounding in the angles can show up in several tests at once. The tests share no state
 * and can run in any order.
 */
#include "clock/dial/dial.h"
#include "clock/dial/handraster.h"
#include "tests/support/handtesting.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <set>

using namespace orvanta;

// The metatype declarations let these types be test data columns, stored by addColumn and read
// back by QFETCH.
Q_DECLARE_METATYPE(orvanta::DialGeometry)
Q_DECLARE_METATYPE(orvanta::Point)

namespace QTest {
// QTest prints the values of a failed QCOMPARE through this specialization and frees the result
// with delete[], which is why the text is copied by qstrdup and not returned from a temporary.
template<>
char *toString(const orvanta::Point &p)
{
    return qstrdup(QByteArray("(%1, %2)")
                       .replace("%1", QByteArray::number(p.x))
                       .replace("%2", QByteArray::number(p.y))
                       .constData());
}
// Prints the fields in the order the expected rows initialize them, so a failure message can be
// held against a row number by number.
template<>
char *toString(const orvanta::DialGeometry &g)
{
    return qstrdup(QString::asprintf("{%d %d %d %d %d %d %d %d %d %d}", g.CenterX, g.CenterY,
                                     g.HourLength, g.MinuteLength, g.SecondLength, g.HourMarkFrom,
                                     g.HourMarkTo, g.MinuteMarkFrom, g.MinuteMarkTo,
                                     g.SecondTailLength)
                       .toLatin1()
                       .constData());
}
} // namespace QTest

// Each slot whose name ends in _data supplies the rows for the slot named without that ending;
// QTest pairs them by name, so the two must be renamed together.
class TestDial : public QObject
{
    Q_OBJECT

private slots:
    void scaleDialGeometry_data();
    void scaleDialGeometry();
    void proportionalWidth_data();
    void proportionalWidth();
    void real48Rounding_data();
    void real48Rounding();
    void real48Layout();
    void handSegments_data();
    void handSegments();
    void segmentStyles();
    void halfwayCasesFollowTheSixByteAngle();
    void dateRedrawDecision();
    void everyMinuteOfTheDayHasItsOwnHourAngle();
    void doubleMatchesExtendedPrecisionEverywhere();
    void rasterizedSegments_data();
    void rasterizedSegments();
    void handsAtEveryMinuteOfTheDial();
    void clippedSegmentsPlotTheirPixelsInsideTheClip_data();
    void clippedSegmentsPlotTheirPixelsInsideTheClip();
};

namespace {
// The pixels whose centre lies within 1.5 of the segment, by brute force over a margin around it.
// Bresenham's walk with its running error term: the reference for one-pixel hands.
std::set<std::pair<int, int>> bresenhamPixels(const HandSegment &s)
{
    std::set<std::pair<int, int>> pixels;
    int x = s.From.x, y = s.From.y;
    const int adx = std::abs(s.To.x - s.From.x), ady = std::abs(s.To.y - s.From.y);
    const int sx = s.To.x < s.From.x ? -1 : 1, sy = s.To.y < s.From.y ? -1 : 1;
    // The error term weighs the two axes against each other. From (0, 0) to (4, 2) it starts at 4
    // - 2 = 2 and the walk visits (0, 0), (1, 0), (2, 1), (3, 1), (4, 2).
    int error = adx - ady;
    for (;;) {
        pixels.insert({x, y});
        // The end is tested after inserting and before stepping, so both ends are in the set and a
        // segment of zero length gives its single pixel.
        if (x == s.To.x && y == s.To.y)
            return pixels;
        // Doubled once before either step, so both tests below judge the same error. When both
        // pass, the walk moves diagonally, which keeps it to one pixel per step of the longer
        // axis.
        const int twice = 2 * error;
        if (twice > -ady) {
            error -= ady;
            x += sx;
        }
        if (twice < adx) {
            error += adx;
            y += sy;
        }
    }
}

// Finds the three-pixel-wide hand by measuring the distance from each nearby pixel to the segment.
// It shares no walking logic with the rasterizer; a segment of zero length gives a block of 3 by
// 3, since the corners lie at a squared distance of 2, under 2.25.
std::set<std::pair<int, int>> thickLinePixels(const HandSegment &s)
{
    const PixelBounds b = segmentBounds(s);
    const double dx = s.To.x - s.From.x, dy = s.To.y - s.From.y, lengthSquared = dx * dx + dy * dy;
    std::set<std::pair<int, int>> pixels;
    // The margin of 2 exceeds the reach of 1.5, so even bounds that held just the two ends would
    // leave room for every pixel that qualifies.
    for (int y = b.top - 2; y <= b.bottom + 2; ++y)
        for (int x = b.left - 2; x <= b.right + 2; ++x) {
            // t is the place along the segment nearest to the pixel, 0 at From and 1 at To. A zero
            // length would divide by zero, so t stays 0 and the distance is taken from From.
            double t =
                lengthSquared > 0 ? ((x - s.From.x) * dx + (y - s.From.y) * dy) / lengthSquared : 0;
            // Clamping measures pixels beyond an end from that end, which is what rounds the ends
            // off; without it the band would run on along the infinite line.
            t = std::clamp(t, 0.0, 1.0);
            const double ex = x - s.From.x - t * dx, ey = y - s.From.y - t * dy;
            // 2.25 is 1.5 squared, which avoids a square root. The small addition keeps pixels at
            // exactly 1.5 from being lost to rounding in t.
            if (ex * ex + ey * ey <= 2.25 + 1e-9)
                pixels.insert({x, y});
        }
    return pixels;
}
} // namespace

void TestDial::scaleDialGeometry_data()
{
    QTest::addColumn<int>("clientWidth");
    QTest::addColumn<int>("clientHeight");
    QTest::addColumn<DialGeometry>("expected");

    QTest::newRow("design size") << 417 << 526 << designDialGeometry();
    // The width moves the centre alone: 200 × 430 / 417 is 206.2, giving 206, while the lengths
    // follow the unchanged height.
    QTest::newRow("first widening 430 x 526")
        << 430 << 526 << DialGeometry{206, 260, 66, 96, 116, 36, 60, 56, 90, 16};
    // The height halves CenterY and the lengths; CenterX stays at 200 because the width is the
    // design's.
    QTest::newRow("half height 417 x 263")
        << 417 << 263 << DialGeometry{200, 130, 33, 48, 58, 18, 30, 28, 45, 8};
    // Fractions are dropped, not rounded to nearest: 200 × 396 / 417 is 189.9 and gives 189, and
    // 66 × 500 / 526 is 62.7 and gives 62.
    QTest::newRow("396 x 500 rounds down")
        << 396 << 500 << DialGeometry{189, 247, 62, 91, 110, 34, 57, 53, 85, 15};
    QTest::newRow("empty client") << 0 << 0 << DialGeometry{};
    // Qt's largest widget size: 32-bit products would overflow here.
    QTest::newRow("largest Qt size 16777215")
        << 16777215 << 16777215 << DialGeometry{8046625, 8292919, 2105125, 3062001, 3699918,
                                                1148250, 1913750, 1786167, 2870626, 510333};
    QTest::newRow("int32 maximum")
        << std::numeric_limits<int>::max() << std::numeric_limits<int>::max()
        << DialGeometry{1029968176, 1061493817, 269456123, 391936178, 473589549,
                        146976067,  244960111,  228629437, 367440167, 65322696};
}

void TestDial::scaleDialGeometry()
{
    QFETCH(int, clientWidth);
    QFETCH(int, clientHeight);
    QFETCH(DialGeometry, expected);
    QCOMPARE(ScaleDialGeometry(clientWidth, clientHeight), expected);
    // Repeating the pass on the same size changes nothing.
    QCOMPARE(ScaleDialGeometry(clientWidth, clientHeight),
             ScaleDialGeometry(clientWidth, clientHeight));
}

// The widths follow the design ratio of 417 to 526 with the fraction dropped: 553 × 417 / 526 is
// 438.4 and gives 438. A height of 1 gives 0.79 and so a width of 0, and the largest rows need
// products wider than 32 bits.
void TestDial::proportionalWidth_data()
{
    QTest::addColumn<int>("outerHeight");
    QTest::addColumn<int>("expectedWidth");
    QTest::newRow("526") << 526 << 417;
    QTest::newRow("553, the declared height") << 553 << 438;
    QTest::newRow("600") << 600 << 475;
    QTest::newRow("400") << 400 << 317;
    QTest::newRow("100") << 100 << 79;
    QTest::newRow("2") << 2 << 1;
    QTest::newRow("1") << 1 << 0;
    QTest::newRow("largest Qt size") << 16777215 << 13300567;
    QTest::newRow("int32 maximum") << std::numeric_limits<int>::max() << 1702472777;
}

void TestDial::proportionalWidth()
{
    QFETCH(int, outerHeight);
    QFETCH(int, expectedWidth);
    QCOMPARE(orvanta::proportionalWidth(outerHeight), expectedWidth);
}

void TestDial::real48Rounding_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");
    const double unit = std::ldexp(1.0, -39); // last kept bit of a value in [1, 2)
    QTest::newRow("zero") << 0.0 << 0.0;
    QTest::newRow("one") << 1.0 << 1.0;
    QTest::newRow("exactly half a unit rounds up") << 1.0 + unit / 2 << 1.0 + unit;
    // 2^-52 is the last bit of a double in [1, 2), so this is the closest double below the halfway
    // point.
    QTest::newRow("just under half a unit rounds down")
        << 1.0 + unit / 2 - std::ldexp(1.0, -52) << 1.0;
    QTest::newRow("negative rounds its magnitude up") << -(1.0 + unit / 2) << -(1.0 + unit);
    // This value lies midway between the largest kept value below 2 and 2 itself. Rounding up
    // overflows the fraction, which must become zero while the exponent grows by one.
    QTest::newRow("carry into the exponent") << 2.0 - unit / 2 << 2.0;
    // The constant is the 40-bit significand with its leading one written out; scaled by 2^-38 it
    // lies in [2, 4).
    QTest::newRow("pi") << M_PI << std::ldexp(double(0xc90fdaa221), -38);
    // With a bias of 129 and exponent byte 0 used for zero, the smallest exponent is -128, so
    // 2^-200 cannot be held.
    QTest::newRow("below the smallest exponent becomes zero") << std::ldexp(1.0, -200) << 0.0;
}

void TestDial::real48Rounding()
{
    QFETCH(double, value);
    QFETCH(double, expected);
    QCOMPARE(Real48::fromLongDouble(value).toDouble(), expected);
    // Converting back and forth is exact once a value is in the format.
    const Real48 once = Real48::fromLongDouble(value);
    QCOMPARE(Real48::fromLongDouble(once.toDouble()), once);
}

void TestDial::real48Layout()
{
    // Exponent byte biased by 129, then the fraction least significant byte first, sign on top.
    const std::array<std::uint8_t, 6> pi{0x82, 0x21, 0xa2, 0xda, 0x0f, 0x49};
    // Pi lies in [2, 4), so its exponent is 1 and the first byte is 129 + 1 = 0x82. The top
    // significand byte 0xc9 gives up its leading one, which is implied, to the sign bit; pi is
    // positive, so the last byte is 0x49.
    QVERIFY(Real48::fromLongDouble(M_PI).bytes() == pi);
    // The magnitude 1 has exponent 0, byte 0x81, and an empty fraction; only the sign bit is set
    // in the last byte.
    std::array<std::uint8_t, 6> minusOne{0x81, 0, 0, 0, 0, 0x80};
    QVERIFY(Real48::fromLongDouble(-1.0).bytes() == minusOne);
    QVERIFY(Real48::fromLongDouble(0.0).bytes() == (std::array<std::uint8_t, 6>{}));
    QVERIFY(Real48::fromLongDouble(0.0) == Real48());
}

void TestDial::handSegments_data()
{
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<int>("second");
    QTest::addColumn<QList<Point>>("ends"); // From and To of the six segments in drawing order

    // Screen rows grow downwards, so a hand pointing up ends at a smaller y. At 40 seconds, 240°
    // clockwise from the top, the second hand of length 116 ends 100 to the left and 58 below the
    // centre, at (100, 318), and its tail of 16 points the other way.
    const Point c{200, 260};
    QTest::newRow("10:10:40") << 10 << 10 << 40
                              << QList<Point>{c,          {214, 252}, c,          {100, 318},
                                              c,          {146, 222}, c,          {283, 212},
                                              {171, 239}, {151, 226}, {248, 232}, {278, 215}};
    // The tail goes down to 260 + 16 and everything else up. Noon and midnight share these ends
    // although their hour angles differ by a full turn.
    const QList<Point> allUp{c, {200, 276}, c,          {200, 144}, c,          {200, 194},
                             c, {200, 164}, {200, 224}, {200, 200}, {200, 204}, {200, 170}};
    QTest::newRow("00:00:00") << 0 << 0 << 0 << allUp;
    QTest::newRow("12:00:00") << 12 << 0 << 0 << allUp;
    QTest::newRow("03:00:15") << 3 << 0 << 15
                              << QList<Point>{c,          {184, 260}, c,          {316, 260},
                                              c,          {266, 260}, c,          {200, 164},
                                              {236, 260}, {260, 260}, {200, 204}, {200, 170}};
}

void TestDial::handSegments()
{
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(int, second);
    QFETCH(QList<Point>, ends);
    const HandSegments segments =
        BuildHandSegments(designDialGeometry(), ComputeClockAngles(hour, minute, second));
    // Segment i has its From at index 2i of the list and its To right after it, so a row must hold
    // twelve points.
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(segments[i].From, ends[2 * i]);
        QCOMPARE(segments[i].To, ends[2 * i + 1]);
    }
}

void TestDial::segmentStyles()
{
    const HandSegments s = BuildHandSegments(designDialGeometry(), ComputeClockAngles(10, 10, 40));
    // In drawing order: second hand's tail, second hand, hour hand, minute hand, then the yellow
    // marks of the hour and minute hands. The marks lie along those two hands, so they must be
    // drawn after them to be seen.
    const int widths[6] = {3, 1, 3, 3, 1, 1};
    const Rgb colours[6] = {kBlack, kBlack, kBlack, kBlack, kYellow, kYellow};
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(s[i].PenWidth, widths[i]);
        QVERIFY2(s[i].PenColor == colours[i], qPrintable(QString("segment %1").arg(i + 1)));
    }
    QVERIFY((kYellow == Rgb{255, 255, 0}));
}

void TestDial::halfwayCasesFollowTheSixByteAngle()
{
    // sin(30°) × 15 is 7.5 in exact arithmetic; the rounded angle puts it just above.
    DialGeometry g = designDialGeometry();
    g.SecondTailLength = 15;
    const HandSegments fivePast = BuildHandSegments(g, ComputeClockAngles(0, 0, 5));
    // The tail points away from the second hand, so at 5 seconds it runs left and down. Its x
    // offset is the 7.5 rounded up to 8; its y offset, cos(30°) × 15 = 12.99, gives 13 either way.
    QCOMPARE(fivePast[0].To, (Point{200 - 8, 260 + 13}));
    // The same angle left at double precision lands on the other side of the half.
    QCOMPARE(std::nearbyint(std::sin(5 / 60.0 * 2 * M_PI) * 15), 7.0);

    // Morning and afternoon angles differ by 2π and round differently at the hour hand's end.
    const DialGeometry half = ScaleDialGeometry(417, 263);
    // The hour hand is 33 long here and stands at 60°, so its rise is 16.5, a halfway case. The
    // morning angle gives 16 and row 130 - 16 = 114; the afternoon angle, a full turn larger,
    // gives 17 and row 113.
    QCOMPARE(BuildHandSegments(half, ComputeClockAngles(2, 0, 0))[2].To, (Point{229, 114}));
    QCOMPARE(BuildHandSegments(half, ComputeClockAngles(14, 0, 0))[2].To, (Point{229, 113}));
}

void TestDial::dateRedrawDecision()
{
    const Real48 midnight = ComputeClockAngles(0, 0, 0).HourAngle;
    // Nothing written yet: an hour angle of exactly zero must still write the date.
    QVERIFY(DateRedrawNeeded(std::nullopt, midnight));
    // Seconds do not move the hour angle, so nothing is rewritten within a minute.
    QVERIFY(!DateRedrawNeeded(midnight, ComputeClockAngles(0, 0, 59).HourAngle));
    QVERIFY(DateRedrawNeeded(ComputeClockAngles(23, 59, 59).HourAngle, midnight));
    QVERIFY(DateRedrawNeeded(ComputeClockAngles(10, 10, 0).HourAngle,
                             ComputeClockAngles(10, 11, 0).HourAngle));
    // Noon and midnight are different angles (4π range), so the date is written at both.
    QVERIFY(DateRedrawNeeded(ComputeClockAngles(12, 0, 0).HourAngle, midnight));
}

// DateRedrawNeeded is given nothing but the angle last written and the present one, so two
// neighbouring minutes rounding to the same six bytes would look like no change.
void TestDial::everyMinuteOfTheDayHasItsOwnHourAngle()
{
    std::set<std::array<std::uint8_t, 6>> angles;
    for (int h = 0; h < 24; ++h)
        for (int m = 0; m < 60; ++m)
            angles.insert(ComputeClockAngles(h, m, 0).HourAngle.bytes());
    QCOMPARE(int(angles.size()), 1440);
}

void TestDial::doubleMatchesExtendedPrecisionEverywhere()
{
    // The comparison needs a long double with a 64-bit significand; where it is no wider than
    // double, both sides would be computed alike and the test would prove nothing.
    if (std::numeric_limits<long double>::digits != 64)
        QSKIP("long double is not 80-bit extended precision on this platform");

    // Collects 60 second angles, 1440 hour angles and 60 minute angles, so the offsets below are
    // compared for 1560 angles at 400 lengths without repeating them for all 86400 times.
    std::vector<Real48> allAngles;
    for (int h = 0; h < 24; ++h)
        for (int m = 0; m < 60; ++m)
            for (int s = 0; s < 60; ++s) {
                const ClockAngles d = computeClockAnglesIn<double>(h, m, s);
                const ClockAngles x = computeClockAnglesIn<long double>(h, m, s);
                if (!(d == x))
                    QFAIL(
                        qPrintable(QString::asprintf("angles differ at %02d:%02d:%02d", h, m, s)));
                if (m == 0 && s < 60 && h == 0)
                    allAngles.push_back(d.SecondAngle);
                if (s == 0) {
                    allAngles.push_back(d.HourAngle);
                    if (h == 0)
                        allAngles.push_back(d.MinuteAngle);
                }
            }
    // Offsets are compared separately from angles because the sine, the product and its rounding
    // can differ even when both precisions start from the same six-byte angle.
    for (const Real48 &a : allAngles)
        for (int length = 0; length < 400; ++length)
            if (!(handOffsetIn<double>(a, length) == handOffsetIn<long double>(a, length)))
                QFAIL(qPrintable(QString::asprintf("offset differs at angle %.17g, length %d",
                                                   a.toDouble(), length)));
}

void TestDial::rasterizedSegments_data()
{
    QTest::addColumn<int>("x1");
    QTest::addColumn<int>("y1");
    QTest::addColumn<int>("x2");
    QTest::addColumn<int>("y2");
    QTest::newRow("point") << 5 << 5 << 5 << 5;
    QTest::newRow("horizontal") << 0 << 0 << 20 << 0;
    QTest::newRow("vertical upward") << 3 << 40 << 3 << 0;
    QTest::newRow("diagonal") << 0 << 0 << 30 << 30;
    QTest::newRow("steep, leftward") << 50 << 10 << 41 << 90;
    QTest::newRow("shallow, upward") << -7 << 12 << 60 << -5;
    QTest::newRow("10:10:40 second hand") << 200 << 260 << 100 << 318;
}

void TestDial::rasterizedSegments()
{
    QFETCH(int, x1);
    QFETCH(int, y1);
    QFETCH(int, x2);
    QFETCH(int, y2);
    for (const int width : {1, 3}) {
        const HandSegment s{{x1, y1}, {x2, y2}, width, kBlack};
        std::set<std::pair<int, int>> plotted;
        // The set drops repeats, so the checks below concern which pixels are plotted, not how
        // often.
        testing::rasterizeWhole(s, [&](int x, int y) { plotted.insert({x, y}); });
        const PixelBounds b = segmentBounds(s);
        // The bounds include their edges, and a width of 3 must be covered too, so they have to
        // reach beyond the segment's two ends.
        for (const auto &[x, y] : plotted)
            QVERIFY2(x >= b.left && x <= b.right && y >= b.top && y <= b.bottom,
                     qPrintable(QString("pixel (%1, %2) outside the bounds, width %3")
                                    .arg(x)
                                    .arg(y)
                                    .arg(width)));
        QVERIFY(plotted.count({x1, y1}) && plotted.count({x2, y2}));

        if (width == 1) {
            // One pixel per step along the longer axis, each touching the one before.
            QCOMPARE(int(plotted.size()), std::max(std::abs(x2 - x1), std::abs(y2 - y1)) + 1);
            // The count alone would accept another path of the same length; this pins the choice
            // of pixel at every step. The steep row, 9 across and 80 down, has 81 pixels.
            QVERIFY(plotted == bresenhamPixels(s));
            continue;
        }
        // Exactly the pixels whose centre lies within 1.5 of the segment: a band with round ends.
        const std::set<std::pair<int, int>> expected = thickLinePixels(s);
        QVERIFY2(plotted == expected, qPrintable(QString("width 3: %1 pixels plotted, %2 expected")
                                                     .arg(plotted.size())
                                                     .arg(expected.size())));
    }
}

void TestDial::handsAtEveryMinuteOfTheDial()
{
    // 16, 66 and 96 are the design's tail, hour and minute lengths; 387 tries a much longer hand,
    // where a small drift in the walk has more steps to add up.
    for (const int length : {16, 66, 96, 387}) {
        for (int minute = 0; minute < 60; ++minute) {
            const Offset o = handOffset(ComputeClockAngles(0, minute, 0).MinuteAngle, length);
            for (const int width : {1, 3}) {
                // The offset's dy counts upwards while rows count downwards, hence the
                // subtraction.
                const HandSegment s{{200, 260}, {200 + o.dx, 260 - o.dy}, width, kBlack};
                std::set<std::pair<int, int>> plotted;
                testing::rasterizeWhole(s, [&](int x, int y) { plotted.insert({x, y}); });
                QVERIFY2(plotted == (width == 1 ? bresenhamPixels(s) : thickLinePixels(s)),
                         qPrintable(QString("minute %1, length %2, width %3")
                                        .arg(minute)
                                        .arg(length)
                                        .arg(width)));
            }
        }
    }
}

void TestDial::clippedSegmentsPlotTheirPixelsInsideTheClip_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("bottom");
    QTest::newRow("around the centre") << 190 << 250 << 210 << 270;
    QTest::newRow("a band of rows") << -1000 << 280 << 1000 << 290;
    QTest::newRow("a band of columns") << 150 << -1000 << 153 << 1000;
    // Clip edges are inclusive: equal left and right, top and bottom still leave one pixel, here
    // the centre that all the hands share.
    QTest::newRow("one pixel") << 200 << 260 << 200 << 260;
    // The clip reaches 80 from the centre and the hands 96, so the hand at minute 0, ending at row
    // 164, is cut at row 180.
    QTest::newRow("cuts the ends off") << 120 << 180 << 280 << 340;
    // The hands stay right of column 100, so nothing may be plotted at all.
    QTest::newRow("away from every hand") << 0 << 0 << 40 << 40;
    // Nothing is cut here, but widening the clip by a pixel or taking its width in 32 bits would
    // overflow.
    QTest::newRow("at the limits of the coordinates")
        << INT32_MIN << INT32_MIN << INT32_MAX << INT32_MAX;
}

void TestDial::clippedSegmentsPlotTheirPixelsInsideTheClip()
{
    QFETCH(int, left);
    QFETCH(int, top);
    QFETCH(int, right);
    QFETCH(int, bottom);
    const PixelBounds clip{left, top, right, bottom};
    const auto inside = [&](const std::pair<int, int> &p) {
        return p.first >= left && p.first <= right && p.second >= top && p.second <= bottom;
    };
    // Hands all round the dial, both widths, every direction of the walk.
    for (int minute = 0; minute < 60; minute += 7) {
        for (const int width : {1, 3}) {
            const Offset o = handOffset(ComputeClockAngles(0, minute, 0).MinuteAngle, 96);
            const HandSegment s{{200, 260}, {200 + o.dx, 260 - o.dy}, width, kBlack};
            std::set<std::pair<int, int>> whole, clipped;
            testing::rasterizeWhole(s, [&](int x, int y) { whole.insert({x, y}); });
            rasterizeSegment(s, clip, [&](int x, int y) { clipped.insert({x, y}); });
            std::set<std::pair<int, int>> expected;
            std::copy_if(whole.begin(), whole.end(), std::inserter(expected, expected.end()),
                         inside);
            // Clipping must select pixels of the unclipped hand, not draw a new line from where it
            // enters the clip: such a line starts with another error and can pick other pixels, so
            // a partly repainted hand would no longer match the rest.
            QVERIFY2(clipped == expected,
                     qPrintable(QString("minute %1, width %2: %3 pixels plotted, %4 expected")
                                    .arg(minute)
                                    .arg(width)
                                    .arg(clipped.size())
                                    .arg(expected.size())));
        }
    }
}

// The tested functions are plain arithmetic and plotting through callbacks, so no application
// object is created.
QTEST_APPLESS_MAIN(TestDial)
#include "tst_dial.moc"
