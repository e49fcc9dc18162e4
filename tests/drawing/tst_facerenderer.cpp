// The face renderer on its own: a picture stretched to any size, through either way of drawing it,
// and the map from picture pixels to the stretched face's pixels that repaints rely on.

#include "clock/drawing/facerenderer.h"

#include "clock/drawing/devicepixels.h"

#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QTest>

using namespace orvanta;

namespace {

// A 16 x 16 palette picture whose every pixel has a colour of its own, so a stretched pixel tells
// which picture pixel it shows.
QImage codedPicture()
{
    QImage picture(16, 16, QImage::Format_Indexed8);
    QList<QRgb> colours;
    for (int i = 0; i < 256; ++i)
        colours.append(qRgb(i, 255 - i, (i * 7) % 256));
    picture.setColorTable(colours);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            picture.scanLine(y)[x] = uchar(y * 16 + x);
    return picture;
}

QPoint sourceOf(QRgb pixel)
{
    const int index = qRed(pixel);
    return QPoint(index % 16, index / 16);
}

const HandSegments kHands{{
    {{3, 4}, {20, 30}, 3, {0, 0, 0}},
    {{3, 4}, {35, 2}, 1, {255, 255, 0}},
    {{10, 10}, {10, 40}, 1, {0, 0, 0}},
    {{0, 0}, {0, 0}, 1, {0, 0, 0}},
    {{5, 5}, {6, 6}, 1, {255, 255, 0}},
    {{30, 20}, {2, 20}, 3, {0, 0, 0}},
}};

} // namespace

class TestFaceRenderer : public QObject
{
    Q_OBJECT

private slots:
    void sizes_data();
    void bothWaysOfDrawingAgree_data() { sizes_data(); }
    void bothWaysOfDrawingAgree();
    void mapFromPictureCoversExactlyItsPixels_data() { sizes_data(); }
    void mapFromPictureCoversExactlyItsPixels();
    void otherPixelFormatsAreRefused();
    void scaledScreenGetsEveryDevicePixel_data();
    void scaledScreenGetsEveryDevicePixel();
};

void TestFaceRenderer::sizes_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("picture size") << QSize(16, 16);
    QTest::newRow("enlarged, uneven") << QSize(41, 37);
    QTest::newRow("reduced") << QSize(7, 11);
    QTest::newRow("one pixel") << QSize(1, 1);
    QTest::newRow("wide and flat") << QSize(300, 3);
}

void TestFaceRenderer::bothWaysOfDrawingAgree()
{
    // Straight into an image (a raster backing store), and through the band and a painter (a grab,
    // a scaled screen): the same pixels, hands included, for a region in pieces.
    QFETCH(QSize, size);
    const FaceRenderer renderer(codedPicture());
    const QRegion region = QRegion(0, 0, size.width(), size.height())
                           - QRect(size.width() / 3, size.height() / 3, size.width() / 3 + 1, 2);

    QImage direct(size + QSize(5, 3), QImage::Format_RGB32);
    direct.fill(Qt::magenta);
    QVERIFY(renderer.renderInto(direct, QPoint(5, 3), size, region, &kHands));

    QPixmap banded(size + QSize(5, 3));
    banded.fill(Qt::magenta);
    {
        QPainter painter(&banded);
        painter.translate(5, 3);
        renderer.paint(painter, size, region, &kHands);
    }
    QCOMPARE(banded.toImage().convertToFormat(QImage::Format_RGB32), direct);
}

void TestFaceRenderer::mapFromPictureCoversExactlyItsPixels()
{
    QFETCH(QSize, size);
    const FaceRenderer renderer(codedPicture());
    QImage stretched(size, QImage::Format_RGB32);
    QVERIFY(renderer.renderInto(stretched, QPoint(0, 0), size, stretched.rect()));
    // Every picture rectangle maps to the bounding box of the stretched pixels that show it: a
    // repaint of the mapped rectangle misses none of them and takes no row or column beyond them.
    const QList<QRect> pictureRects{QRect(0, 0, 16, 16), QRect(3, 5, 4, 2), QRect(15, 15, 1, 1),
                                    QRect(0, 7, 1, 9), QRect(9, 0, 2, 1)};
    for (const QRect &pictureRect : pictureRects) {
        QRect showing;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                if (pictureRect.contains(sourceOf(stretched.pixel(x, y))))
                    showing |= QRect(x, y, 1, 1);
        QCOMPARE(renderer.mapFromPicture(pictureRect, size), showing);
    }
}

void TestFaceRenderer::otherPixelFormatsAreRefused()
{
    // Pixels of another size must never be written as 32-bit ones.
    const FaceRenderer renderer(codedPicture());
    QImage narrow(20, 20, QImage::Format_RGB16);
    narrow.fill(Qt::magenta);
    const QImage before = narrow;
    QVERIFY(!renderer.renderInto(narrow, QPoint(0, 0), QSize(20, 20), narrow.rect(), &kHands));
    QCOMPARE(narrow, before);
}

QTEST_MAIN(TestFaceRenderer)
void TestFaceRenderer::scaledScreenGetsEveryDevicePixel_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QSize>("size");
    QTest::newRow("125 %") << 1.25 << QSize(33, 27);
    QTest::newRow("150 %, odd sizes") << 1.5 << QSize(31, 29);
    QTest::newRow("175 %") << 1.75 << QSize(20, 23);
    QTest::newRow("200 %") << 2.0 << QSize(25, 30);
}

void TestFaceRenderer::scaledScreenGetsEveryDevicePixel()
{
    // A widget painted on a scaled screen: every pixel of the backing store shows the face as
    // stretched to the backing store's size, with the hands given in its pixels, through either
    // way of drawing: no row or column left over between bands, none scaled twice.
    QFETCH(qreal, ratio);
    QFETCH(QSize, size);
    const FaceRenderer renderer(codedPicture());
    const QSize inDevice = deviceSize(size, ratio);
    QImage expected(inDevice, QImage::Format_RGB32);
    QVERIFY(renderer.renderInto(expected, QPoint(0, 0), inDevice, expected.rect(), &kHands));

    QImage store(inDevice, QImage::Format_RGB32);
    store.setDevicePixelRatio(ratio);
    store.fill(Qt::magenta);
    QPixmap grab(inDevice);
    grab.setDevicePixelRatio(ratio);
    grab.fill(Qt::magenta);
    for (QPaintDevice *device :
         {static_cast<QPaintDevice *>(&store), static_cast<QPaintDevice *>(&grab)}) {
        QPainter painter(device);
        renderer.paint(painter, inDevice, QRect(QPoint(0, 0), size), &kHands);
    }
    store.setDevicePixelRatio(1);
    QImage grabbed = grab.toImage().convertToFormat(QImage::Format_RGB32);
    grabbed.setDevicePixelRatio(1);
    QCOMPARE(store, expected);
    QCOMPARE(grabbed, expected);
}

#include "tst_facerenderer.moc"
