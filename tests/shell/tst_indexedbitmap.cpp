// The clock's own reader of 8-bit palette BMP pictures: the committed artwork reads back as Qt's
// reader sees it, hand-made files of every accepted layout read exactly, and damaged or foreign
// files give a null image.

#include "shell/failure.h"
#include "shell/indexedbitmap.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cstdlib>
#include <cstring>
#include <limits>

using orvanta::readIndexedBitmap;

namespace {

// The build must define the macro as a string literal, since QStringLiteral accepts nothing else.
// The committed pictures are found from this directory, whatever the working directory is.
const QString SourceDir = QStringLiteral(ORVANTA_SOURCE_DIR);

// Offsets of the header fields the tests alter.
constexpr int PixelOffsetField = 10;
// The file header takes 14 bytes, so the info header starts here, with its own size as its first
// field. The offsets below count from the start of the file: the width, 4 bytes into the info
// header, is at 14 + 4 = 18.
constexpr int HeaderSizeField = 14;
constexpr int WidthField = 18;
constexpr int HeightField = 22;
constexpr int PlanesField = 26;
constexpr int BitCountField = 28;
constexpr int CompressionField = 30;
constexpr int ColoursUsedField = 46;

// Red equals the index, so no two of the 256 entries share a colour and a misplaced table entry
// shows up. Entry 7 is (7, 248, 3), as 7 * 37 = 259 keeps its low byte.
QRgb paletteColour(int i)
{
    return qRgb(i, 255 - i, (i * 37) & 0xff);
}

// Neighbouring pixels differ along both axes, so flipped, shifted or skewed rows are noticed. With
// 16 colours, pixel (1, 0) is 7, (0, 1) is 3 and (2, 1) is 17 % 16 = 1. The result stays below
// `colours`, so it is a valid index.
int patternIndex(int x, int y, int colours)
{
    return (x * 7 + y * 3) % colours;
}

// The defaults describe the small sound file that most malformed rows start from. Tests also fill
// the fields by position, as in Layout{4, 2, 256, 40, gap}, so their order must not change.
struct Layout
{
    int width = 5;
    int height = 3; // negative: rows stored top-down
    int colours = 16;
    int headerSize = 40;
    int gap = 0;                      // bytes between the colour table and the pixels
    bool implicitColourCount = false; // biClrUsed 0, which means 256
};

// A BMP file written field by field, independently of the reader. Row padding and the table's
// reserved bytes hold junk, which a reader must skip.
QByteArray makeBitmap(const Layout &l)
{
    // The sign of the height gives the row order alone; the number of rows is its magnitude.
    const int rows = l.height < 0 ? -l.height : l.height;
    // Rows are padded to a multiple of four bytes: a width of 5 gives (5 + 3) / 4 * 4 = 8.
    const int stride = (l.width + 3) / 4 * 4;
    // For the default layout this is 14 + 40 + 16 * 4 + 0 = 118, and three rows of 8 bytes bring
    // the file to 142.
    const int pixelOffset = 14 + l.headerSize + l.colours * 4 + l.gap;
    QByteArray data(pixelOffset + stride * rows, char(0xee));
    uchar *p = reinterpret_cast<uchar *>(data.data());
    p[0] = 'B';
    p[1] = 'M';
    qToLittleEndian<quint32>(quint32(data.size()), p + 2);
    qToLittleEndian<quint32>(0, p + 6);
    qToLittleEndian<quint32>(quint32(pixelOffset), p + PixelOffsetField);
    // Clears the junk from the whole info header, so the fields not set below, among them the
    // extra ones of the 108 and 124 byte headers, read as zero. It has to come before the fields
    // are written.
    std::memset(p + HeaderSizeField, 0, size_t(l.headerSize));
    qToLittleEndian<quint32>(quint32(l.headerSize), p + HeaderSizeField);
    qToLittleEndian<qint32>(l.width, p + WidthField);
    qToLittleEndian<qint32>(l.height, p + HeightField);
    qToLittleEndian<quint16>(1, p + PlanesField);
    qToLittleEndian<quint16>(8, p + BitCountField);
    qToLittleEndian<quint32>(0, p + CompressionField);
    qToLittleEndian<quint32>(quint32(stride * rows), p + 34);
    qToLittleEndian<qint32>(2835, p + 38);
    qToLittleEndian<qint32>(2835, p + 42);
    // A stored 0 stands for 256 entries, so a sound file with implicitColourCount also needs
    // `colours` set to 256.
    qToLittleEndian<quint32>(l.implicitColourCount ? 0 : quint32(l.colours), p + ColoursUsedField);
    uchar *table = p + 14 + l.headerSize;
    for (int i = 0; i < l.colours; ++i) {
        const QRgb c = paletteColour(i);
        // Table entries are stored blue, green, red, then the reserved byte.
        table[i * 4] = uchar(qBlue(c));
        table[i * 4 + 1] = uchar(qGreen(c));
        table[i * 4 + 2] = uchar(qRed(c));
        table[i * 4 + 3] = 0xab;
    }
    for (int r = 0; r < rows; ++r) {
        // With a positive height the first stored row is the bottom one: of three rows, r = 0
        // holds y = 2. With a negative height, stored and picture order agree.
        const int y = l.height > 0 ? rows - 1 - r : r;
        for (int x = 0; x < l.width; ++x)
            p[pixelOffset + r * stride + x] = uchar(patternIndex(x, y, l.colours));
    }
    return data;
}

// Overwrites two bytes in place without checking the range, so the offset must lie within the
// data. data() detaches a shared array first, which is why altering a copy leaves the file it was
// copied from intact.
void setU16(QByteArray &data, int offset, quint16 value)
{
    qToLittleEndian<quint16>(value, data.data() + offset);
}

void setU32(QByteArray &data, int offset, quint32 value)
{
    qToLittleEndian<quint32>(value, data.data() + offset);
}

// The first pixel whose colour differs, or an empty string.
QString firstDifference(const QImage &ours, const QImage &reference)
{
    // Both go to one format, so colours are compared rather than palette indices. The loops cover
    // the extent of `ours` and the sizes are not compared here, so a larger reference goes
    // unnoticed.
    const QImage a = ours.convertToFormat(QImage::Format_RGB32);
    const QImage b = reference.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("pixel %1,%2: %3 against %4")
                    .arg(x)
                    .arg(y)
                    .arg(a.pixel(x, y), 8, 16)
                    .arg(b.pixel(x, y), 8, 16);
    return {};
}

} // namespace

class TestIndexedBitmap : public QObject
{
    Q_OBJECT

private slots:
    void readsCommittedPictures_data();
    void readsCommittedPictures();

    void readsEveryLayout_data();
    void readsEveryLayout();

    void rejectsMalformed_data();
    void rejectsMalformed();

    void missingFileIsNull();

    void pictureThatCannotBeReadThrows_data();
    void pictureThatCannotBeReadThrows();
};

void TestIndexedBitmap::readsCommittedPictures_data()
{
    // Each picture is named twice: as a file in the source tree and as the resource built into the
    // program.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("resource");

    QTest::newRow("face") << "clock/artwork/face.bmp"
                          << ":/pictures/face.bmp";
    QTest::newRow("icon") << "clock/artwork/icon.bmp"
                          << ":/pictures/icon.bmp";
    QTest::newRow("emblem") << "about/artwork/emblem.bmp"
                            << ":/pictures/emblem.bmp";
}

void TestIndexedBitmap::readsCommittedPictures()
{
    QFETCH(QString, path);
    QFETCH(QString, resource);

    const QString file = QDir(SourceDir).filePath(path);
    // Naming the format keeps Qt from choosing a reader by itself.
    const QImage reference(file, "BMP");
    QVERIFY2(!reference.isNull(), qPrintable(file));

    const QImage ours = readIndexedBitmap(file);
    QVERIFY(!ours.isNull());
    QCOMPARE(ours.format(), QImage::Format_Indexed8);
    QCOMPARE(ours.size(), reference.size());
    // The tables are compared as well as the colours, as equal colours could hide a reordered
    // table or a wrong entry that no pixel uses.
    QCOMPARE(ours.colorTable(), reference.colorTable());
    const QString difference = firstDifference(ours, reference);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    // Resources are stored compressed; the windows read them this way.
    const QImage fromResource = readIndexedBitmap(resource);
    QVERIFY(!fromResource.isNull());
    QCOMPARE(fromResource, ours);
}

void TestIndexedBitmap::readsEveryLayout_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("colours");
    QTest::addColumn<int>("headerSize");
    QTest::addColumn<int>("gap");
    QTest::addColumn<bool>("implicitColourCount");

    // Widths 1 to 5 give every amount of row padding.
    QTest::newRow("bottom-up, width 4, no padding") << 4 << 3 << 16 << 40 << 0 << false;
    QTest::newRow("bottom-up, width 1, 3 bytes padding") << 1 << 4 << 16 << 40 << 0 << false;
    QTest::newRow("bottom-up, width 2, 2 bytes padding") << 2 << 3 << 16 << 40 << 0 << false;
    QTest::newRow("bottom-up, width 3, 1 byte padding") << 3 << 5 << 16 << 40 << 0 << false;
    QTest::newRow("bottom-up, width 5") << 5 << 3 << 16 << 40 << 0 << false;
    QTest::newRow("top-down, width 4") << 4 << -3 << 16 << 40 << 0 << false;
    QTest::newRow("top-down, width 5") << 5 << -3 << 16 << 40 << 0 << false;
    QTest::newRow("top-down, width 7") << 7 << -6 << 16 << 40 << 0 << false;
    QTest::newRow("single pixel") << 1 << 1 << 2 << 40 << 0 << false;
    QTest::newRow("single row") << 9 << 1 << 16 << 40 << 0 << false;
    QTest::newRow("two colours") << 6 << 4 << 2 << 40 << 0 << false;
    // With 37 pixels to a row the stride is 40. The counts from here on sit at the top of the
    // range: 255, then 256 written out, then 256 stored as 0.
    QTest::newRow("255 colours") << 37 << 9 << 255 << 40 << 0 << false;
    QTest::newRow("256 colours given") << 37 << 9 << 256 << 40 << 0 << false;
    QTest::newRow("256 colours as 0") << 37 << 9 << 256 << 40 << 0 << true;
    // The colour table follows the header's stated size, so here it starts at 14 + 108 = 122. A
    // reader that assumed 40 bytes would take header fields for colours.
    QTest::newRow("version 4 header") << 5 << 3 << 16 << 108 << 0 << false;
    QTest::newRow("version 5 header, top-down") << 5 << -3 << 16 << 124 << 0 << false;
    // The table ends at 118 and the pixels start at 124, so they have to be found through the
    // offset field.
    QTest::newRow("gap before the pixels") << 5 << 3 << 16 << 40 << 6 << false;
}

void TestIndexedBitmap::readsEveryLayout()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, colours);
    QFETCH(int, headerSize);
    QFETCH(int, gap);
    QFETCH(bool, implicitColourCount);

    Layout layout;
    layout.width = width;
    layout.height = height;
    layout.colours = colours;
    layout.headerSize = headerSize;
    layout.gap = gap;
    layout.implicitColourCount = implicitColourCount;
    const QByteArray data = makeBitmap(layout);

    const QImage image = readIndexedBitmap(QByteArrayView(data));
    QVERIFY(!image.isNull());
    QCOMPARE(image.format(), QImage::Format_Indexed8);
    // A top-down file has a negative height, but the image's height is its magnitude.
    QCOMPARE(image.size(), QSize(width, std::abs(height)));
    // The image's table must be as long as the file's, not filled up to 256 entries.
    QCOMPARE(image.colorCount(), colours);
    for (int i = 0; i < colours; ++i)
        QCOMPARE(image.color(i), paletteColour(i));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < width; ++x)
            QVERIFY2(image.pixelIndex(x, y) == patternIndex(x, y, colours),
                     qPrintable(
                         QStringLiteral("at %1,%2: %3").arg(x).arg(y).arg(image.pixelIndex(x, y))));
    // The resolution that makeBitmap() stores at offset 38 has to reach the image.
    QCOMPARE(image.dotsPerMeterX(), 2835);

    // The file above is built by hand: Qt's reader must see the same picture in it.
    const QImage reference = QImage::fromData(data, "BMP");
    QVERIFY(!reference.isNull());
    const QString difference = firstDifference(image, reference);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestIndexedBitmap::rejectsMalformed_data()
{
    QTest::addColumn<QByteArray>("data");

    // 5 x 3 in 16 colours: 118 bytes of headers and table, then three rows of 8 bytes.
    const QByteArray base = makeBitmap(Layout{});
    // Hands the change a copy of the sound file, so rows do not affect one another and each
    // differs from a readable file in the one thing its name says.
    const auto changed = [&base](auto &&change) {
        QByteArray data = base;
        change(data);
        return data;
    };
    // Its magnitude does not fit in 32 signed bits, so a reader that simply negated it would
    // overflow.
    constexpr quint32 IntMin = quint32(std::numeric_limits<qint32>::min());
    // The largest signed value: rounding such a width up to a multiple of four in an int would
    // overflow.
    constexpr quint32 Huge = 0x7fffffff;

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("file header only") << base.left(14);
    // Leaves 26 of the info header's 40 bytes.
    QTest::newRow("truncated info header") << base.left(40);
    QTest::newRow("truncated colour table") << base.left(14 + 40 + 30);
    QTest::newRow("no pixels") << base.left(118);
    // Cuts the last stored row to 2 of its 8 bytes.
    QTest::newRow("truncated pixels mid-row") << base.left(base.size() - 6);
    // Every pixel is still present, as the missing byte is padding; the file is refused all the
    // same, so rows must be complete to the end of their stride.
    QTest::newRow("last row's padding missing") << base.left(base.size() - 1);
    QTest::newRow("not a bitmap") << changed([](QByteArray &d) { d[0] = 'P'; });

    QTest::newRow("1 bit") << changed([](QByteArray &d) { setU16(d, BitCountField, 1); });
    QTest::newRow("4 bits") << changed([](QByteArray &d) { setU16(d, BitCountField, 4); });
    QTest::newRow("24 bits") << changed([](QByteArray &d) { setU16(d, BitCountField, 24); });
    QTest::newRow("32 bits") << changed([](QByteArray &d) { setU16(d, BitCountField, 32); });
    QTest::newRow("two planes") << changed([](QByteArray &d) { setU16(d, PlanesField, 2); });
    QTest::newRow("run-length compressed")
        << changed([](QByteArray &d) { setU32(d, CompressionField, 1); });
    QTest::newRow("bit fields") << changed([](QByteArray &d) { setU32(d, CompressionField, 3); });
    QTest::newRow("OS/2 header") << changed([](QByteArray &d) { setU32(d, HeaderSizeField, 12); });
    QTest::newRow("header past the end")
        << changed([](QByteArray &d) { setU32(d, HeaderSizeField, 0xffffffffu); });

    QTest::newRow("zero width") << changed([](QByteArray &d) { setU32(d, WidthField, 0); });
    // The magnitude is the true width, so a reader that dropped the sign, as it may for the
    // height, would accept the file.
    QTest::newRow("negative width")
        << changed([](QByteArray &d) { setU32(d, WidthField, quint32(-5)); });
    QTest::newRow("most negative width")
        << changed([](QByteArray &d) { setU32(d, WidthField, IntMin); });
    QTest::newRow("zero height") << changed([](QByteArray &d) { setU32(d, HeightField, 0); });
    QTest::newRow("most negative height")
        << changed([](QByteArray &d) { setU32(d, HeightField, IntMin); });
    QTest::newRow("huge width") << changed([](QByteArray &d) { setU32(d, WidthField, Huge); });
    QTest::newRow("huge height") << changed([](QByteArray &d) { setU32(d, HeightField, Huge); });
    QTest::newRow("huge top-down height")
        << changed([](QByteArray &d) { setU32(d, HeightField, IntMin + 1); });
    // Each side alone fits 32 bits; their product of bytes does not.
    QTest::newRow("huge area") << changed([](QByteArray &d) {
        // The stride is 65536 bytes and there are as many rows: 2 to the power 32 in all, which
        // wraps to 0 in 32 bits and would seem to fit any file.
        setU32(d, WidthField, 0x10000);
        setU32(d, HeightField, 0x10000);
    });
    // Four rows of 8 bytes from 118 would end at 150, past the file's 142.
    QTest::newRow("one row taller than the picture")
        << changed([](QByteArray &d) { setU32(d, HeightField, 4); });
    // The pixels are all there; only the size is refused.
    QTest::newRow("wider than any picture") << makeBitmap(Layout{16385, 1, 2});
    // The limit holds for top-down pictures too, so it has to be applied to the number of rows and
    // not to the signed height.
    QTest::newRow("taller than any picture") << makeBitmap(Layout{1, -16385, 2});

    // Tables of 256 colours, so every byte the pixels could be read from is a valid index.
    const auto full = [](int gap, auto &&change) {
        // With no gap the table runs from 54 to 1078, and two rows of 4 bytes follow it.
        QByteArray data = makeBitmap(Layout{4, 2, 256, 40, gap});
        change(data);
        return data;
    };
    // The gap of 4 bytes is just the room a 257th entry needs: the table would end at 1082, where
    // the pixels start. Nothing but the count itself is left to refuse.
    QTest::newRow("257 colours, all present")
        << full(4, [](QByteArray &d) { setU32(d, ColoursUsedField, 257); });
    QTest::newRow("257 colours") << changed(
        [](QByteArray &d) { setU32(d, ColoursUsedField, 257); });
    // Four bytes for each entry make 2 to the power 32, which wraps to 0 in 32 bits and would pass
    // for an empty table.
    QTest::newRow("colour count overflowing")
        << changed([](QByteArray &d) { setU32(d, ColoursUsedField, 0x40000000); });
    // A count of 0 means 256 entries, so the table would end at 1078 in a file of 142 bytes.
    QTest::newRow("256 implied, 16 given")
        << changed([](QByteArray &d) { setU32(d, ColoursUsedField, 0); });
    // The byte at 142 - 8 = 134 begins the last stored row, the top one of the picture. With 16
    // colours the highest index is 15, so 16 is the first to be out of range.
    QTest::newRow("index past the table") << changed([](QByteArray &d) { d[d.size() - 8] = 16; });

    QTest::newRow("pixels past the end")
        << changed([](QByteArray &d) { setU32(d, PixelOffsetField, quint32(d.size())); });
    // Adding the 24 bytes of pixels to this offset in 32 bits gives 23, which looks well inside
    // the file.
    QTest::newRow("pixels far past the end")
        << changed([](QByteArray &d) { setU32(d, PixelOffsetField, 0xffffffffu); });
    // 119 + 24 = 143, one byte more than the file has.
    QTest::newRow("pixels one byte late")
        << changed([](QByteArray &d) { setU32(d, PixelOffsetField, 119); });
    // The 8 bytes from 100 exist and are valid indices, so no check on length or index can catch
    // this: the offset has to be compared with the end of the table.
    QTest::newRow("pixels inside the table")
        << full(0, [](QByteArray &d) { setU32(d, PixelOffsetField, 100); });
    QTest::newRow("pixels at the start")
        << full(0, [](QByteArray &d) { setU32(d, PixelOffsetField, 0); });
}

void TestIndexedBitmap::rejectsMalformed()
{
    QFETCH(QByteArray, data);
    // Each row alters one of these, which are fine as they are.
    QVERIFY(!readIndexedBitmap(QByteArrayView(makeBitmap(Layout{}))).isNull());
    // The base of the rows that move the pixel offset into the table or the headers. Were it
    // unreadable itself, those rows would pass without testing anything.
    QVERIFY(!readIndexedBitmap(QByteArrayView(makeBitmap(Layout{4, 2, 256, 40, 0}))).isNull());
    // The base of the row with 257 colours present, gap included.
    QVERIFY(!readIndexedBitmap(QByteArrayView(makeBitmap(Layout{4, 2, 256, 40, 4}))).isNull());
    // A copy of exactly that length, so a read past its end is one past the allocation.
    const QByteArray exact(data.constData(), data.size());
    QVERIFY(readIndexedBitmap(QByteArrayView(exact)).isNull());
}

void TestIndexedBitmap::missingFileIsNull()
{
    // A missing file gives a null image here, not an exception; readPicture(), tested below, is
    // the call that throws. The same holds for a missing resource.
    QVERIFY(readIndexedBitmap(QDir(SourceDir).filePath(QStringLiteral("clock/artwork/none.bmp")))
                .isNull());
    QVERIFY(readIndexedBitmap(QStringLiteral(":/pictures/none.bmp")).isNull());
}

void TestIndexedBitmap::pictureThatCannotBeReadThrows_data()
{
    QTest::addColumn<QByteArray>("contents"); // empty: no file at all
    QTest::addColumn<bool>("readable");

    const QByteArray good = makeBitmap(Layout{});
    QTest::newRow("sound picture") << good << true;
    QTest::newRow("missing") << QByteArray() << false;
    // The same cut as in the malformed rows, this time read from a file on disk.
    QTest::newRow("cut short") << good.left(good.size() - 6) << false;
    QTest::newRow("not a bitmap") << QByteArray("GIF89a, not what it says") << false;
}

void TestIndexedBitmap::pictureThatCannotBeReadThrows()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, readable);
    // Every row gets a directory of its own, removed when the test function ends, so the "missing"
    // row cannot find a picture left by another.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("picture.bmp"));
    if (!contents.isEmpty()) {
        // The file is closed at the end of this block, which flushes the written bytes to disk
        // before readPicture() opens it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(contents), contents.size());
    }

    // What the start-up failure box would show, or "read" with the picture's size.
    QString outcome;
    // Success and failure both end in one string, so a single comparison covers whether the call
    // threw, the kind, the message and the path in it.
    try {
        const QImage image = orvanta::readPicture(path);
        outcome = QStringLiteral("read %1 x %2").arg(image.width()).arg(image.height());
    } catch (const orvanta::Failure &e) {
        outcome = QString::fromLatin1(e.kindName()) + u' ' + e.message();
    }
    // 5 x 3 is the size of the default layout, the one sound picture among the rows.
    QCOMPARE(outcome, readable ? QStringLiteral("read 5 x 3")
                               : QStringLiteral("EInvalidGraphic Image illisible : ") + path);
}

QTEST_GUILESS_MAIN(TestIndexedBitmap)
#include "tst_indexedbitmap.moc"
