// The face model between ticks: where it tells the hands' view to show the face again, and the
// hands it keeps. What it tells must be enough: the screen, repainted only there with the new
// hands, is what a whole repaint with them shows.

#include "clock/drawing/clockface.h"

#include "clock/drawing/facerenderer.h"

#include <QImage>
#include <QRegion>
#include <QTest>

#include <optional>

using namespace orvanta;

Q_DECLARE_METATYPE(std::optional<HandSegments>)

namespace {

QImage stripedPicture()
{
    QImage picture(40, 50, QImage::Format_Indexed8);
    picture.setColorTable({qRgb(20, 60, 200), qRgb(230, 230, 230), qRgb(120, 10, 40)});
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.scanLine(y)[x] = uchar((x / 3 + y / 5) % 3);
    return picture;
}

const QSize kSize(80, 100);

HandSegments hands(int secondX, int minuteX)
{
    return {{
        {{40, 50}, {40 - (secondX - 40) / 4, 60}, 1, {0, 0, 0}},
        {{40, 50}, {secondX, 10}, 1, {0, 0, 0}},
        {{40, 50}, {60, 70}, 3, {0, 0, 0}},
        {{40, 50}, {minuteX, 15}, 3, {0, 0, 0}},
        {{50, 60}, {55, 65}, 1, {255, 255, 0}},
        {{40 + (minuteX - 40) / 2, 32}, {minuteX, 15}, 1, {255, 255, 0}},
    }};
}

QImage render(const FaceRenderer &renderer, const QSize &size, const HandSegments *shown)
{
    QImage image(size, QImage::Format_RGB32);
    renderer.renderInto(image, QPoint(0, 0), size, QRegion(QRect(QPoint(0, 0), size)), shown);
    return image;
}

} // namespace

class TestClockFace : public QObject
{
    Q_OBJECT

private slots:
    void repaintWhereToldIsAWholeRepaint_data();
    void repaintWhereToldIsAWholeRepaint();
};

void TestClockFace::repaintWhereToldIsAWholeRepaint_data()
{
    QTest::addColumn<std::optional<HandSegments>>("before");
    QTest::addColumn<QSize>("resizedTo");
    QTest::addColumn<HandSegments>("after");
    QTest::addColumn<bool>("told");
    const std::optional<HandSegments> none;
    QTest::newRow("the first tick") << none << QSize() << hands(50, 20) << true;
    QTest::newRow("the second hand moved")
        << std::optional(hands(50, 20)) << QSize() << hands(52, 20) << true;
    QTest::newRow("every hand moved")
        << std::optional(hands(50, 20)) << QSize() << hands(20, 70) << true;
    QTest::newRow("nothing moved")
        << std::optional(hands(50, 20)) << QSize() << hands(50, 20) << false;
    // The hands of the old size are gone: a tick after the resize tells all of them, moved or not.
    QTest::newRow("a new size") << std::optional(hands(50, 20)) << QSize(60, 75) << hands(50, 20)
                                << true;
    QTest::newRow("the same size set again")
        << std::optional(hands(50, 20)) << kSize << hands(50, 20) << false;
    // Only the face's own pixels are told, where a hand reaches past its edge.
    QTest::newRow("a hand past the edge")
        << std::optional(hands(50, 20)) << QSize() << hands(150, 20) << true;
}

void TestClockFace::repaintWhereToldIsAWholeRepaint()
{
    QFETCH(std::optional<HandSegments>, before);
    QFETCH(QSize, resizedTo);
    QFETCH(HandSegments, after);
    QFETCH(bool, told);

    ClockFace face(stripedPicture());
    face.setPixelSize(kSize);
    if (before)
        face.moveHands(*before);
    if (resizedTo.isValid())
        face.setPixelSize(resizedTo);
    const QSize size = face.pixelSize();
    // The screen as the last paint left it: the old hands, or none after a resize, which repaints
    // the whole face.
    QImage screen = render(face.renderer(), size, face.hands());

    const std::vector<PixelBounds> &moved = face.moveHands(after);
    QCOMPARE(!moved.empty(), told);
    QRegion region;
    for (const PixelBounds &r : moved) {
        const QRect rect(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
        QVERIFY2(!region.intersects(rect), "told of a pixel twice");
        region += rect;
    }
    QVERIFY2(region.subtracted(QRect(QPoint(0, 0), size)).isEmpty(),
             "told of pixels outside the face");
    face.renderer().renderInto(screen, QPoint(0, 0), size, region, face.hands());
    QCOMPARE(screen, render(face.renderer(), size, &after));
}

QTEST_MAIN(TestClockFace)
#include "tst_clockface.moc"
