// Checks the committed artwork against what the clock program relies on: picture formats,
// the exact date apertures, a dial centred on the pivot, and desktop icons that are the scalable
// picture at each size.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRect>
#include <QSet>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace {

const QString SourceDir = QStringLiteral(ORVANTA_SOURCE_DIR);
const QString FacePath = QStringLiteral("clock/artwork/face.bmp");
const QString IconPath = QStringLiteral("clock/artwork/icon.bmp");
const QString EmblemPath = QStringLiteral("about/artwork/emblem.bmp");
// The desktop icon theme's sizes and its scalable picture, installed by packaging/.
const QList<int> DesktopIconSizes{16, 22, 24, 32, 48, 64, 128, 256};
const QString ScalableIconPath = QStringLiteral("packaging/icons/scalable.svg");

QString desktopIconPath(int size)
{
    return QStringLiteral("packaging/icons/%1x%1.png").arg(size);
}

constexpr QRgb WindowColour = 0xfff5f3f4; // (245, 243, 244)
// Inclusive pixel ranges the clock program prints the date into.
const QRect WeekdayWindow(QPoint(230, 253), QPoint(259, 270));
const QRect DayWindow(QPoint(280, 253), QPoint(302, 270));
constexpr double PivotX = 200;
constexpr double PivotY = 260;
constexpr double Pi = 3.14159265358979323846;

QImage load(const QString &relative)
{
    return QImage(QDir(SourceDir).filePath(relative));
}

QRgb colourAt(const QImage &image, int x, int y)
{
    return image.pixel(x, y) | 0xff000000u;
}

// The black lacquer groove of the hour index at `hour`, as a darkness-weighted
// centroid in continuous picture coordinates (pixel centres at +0.5). The mask
// is a sector around the nominal ray, so a dial off the pivot pulls the
// centroids of mirrored indices apart.
QPointF indexCentroid(const QImage &face, int hour)
{
    const double ray = hour * 30.0;
    double sum = 0, sx = 0, sy = 0;
    for (int y = int(PivotY) - 112; y <= int(PivotY) + 112; ++y) {
        for (int x = int(PivotX) - 112; x <= int(PivotX) + 112; ++x) {
            const double dx = x + 0.5 - PivotX;
            const double dy = y + 0.5 - PivotY;
            const double r = std::hypot(dx, dy);
            // Narrow enough to keep the registers' dark faces out.
            if (r < 93 || r > 109)
                continue;
            const double angle = std::atan2(dx, -dy) * 180 / Pi;
            if (std::fabs(std::remainder(angle - ray, 360.0)) > 3.5)
                continue;
            const double weight = std::max(0, 70 - qGray(face.pixel(x, y)));
            sum += weight;
            sx += weight * (x + 0.5);
            sy += weight * (y + 0.5);
        }
    }
    return sum > 0 ? QPointF(sx / sum, sy / sum) : QPointF(-1, -1);
}

} // namespace

class TestArtwork : public QObject
{
    Q_OBJECT

private slots:
    void pictureFormat_data();
    void pictureFormat();

    void dateWindowIsPlain_data();
    void dateWindowIsPlain();
    void dateWindowColourStaysInWindows();

    void hourIndicesMirror_data();
    void hourIndicesMirror();
    void hourIndicesCentreOnPivot();

    void iconIsOpaquePaletteBitmap();

    void desktopIconMatchesScalable_data();
    void desktopIconMatchesScalable();

    void committedMatchesGenerator_data();
    void committedMatchesGenerator();

private:
    // The generator draws every picture at once and takes a while (most of this test's time under
    // a sanitizer): it runs once, for the first row, and the other rows read what it drew.
    struct Generated
    {
        QTemporaryDir out;
        bool finished = false;
        QProcess::ExitStatus status = QProcess::CrashExit;
        int code = -1;
    };
    const Generated &generated();
    std::unique_ptr<Generated> m_generated;
};

void TestArtwork::pictureFormat_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("maxColours");

    QTest::newRow("face") << FacePath << QSize(416, 526) << 256;
    QTest::newRow("icon") << IconPath << QSize(32, 32) << 16;
    QTest::newRow("emblem") << EmblemPath << QSize(35, 43) << 256;
}

void TestArtwork::pictureFormat()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QFETCH(int, maxColours);

    const QImage image = load(path);
    QVERIFY2(!image.isNull(), qPrintable(path));
    QCOMPARE(image.size(), size);
    QCOMPARE(image.format(), QImage::Format_Indexed8);
    QVERIFY(image.colorCount() > 0);
    QVERIFY2(image.colorCount() <= maxColours, qPrintable(QString::number(image.colorCount())));
}

void TestArtwork::dateWindowIsPlain_data()
{
    QTest::addColumn<QRect>("window");

    QTest::newRow("weekday") << WeekdayWindow;
    QTest::newRow("day") << DayWindow;
}

void TestArtwork::dateWindowIsPlain()
{
    QFETCH(QRect, window);
    const QImage face = load(FacePath);
    QVERIFY(!face.isNull());
    QVERIFY(face.colorTable().contains(WindowColour));

    for (int y = window.top(); y <= window.bottom(); ++y)
        for (int x = window.left(); x <= window.right(); ++x)
            QVERIFY2(colourAt(face, x, y) == WindowColour,
                     qPrintable(QStringLiteral("inside at %1,%2").arg(x).arg(y)));

    // The ring just outside: not the window colour, and dark enough to show an edge.
    const QRect ring = window.adjusted(-1, -1, 1, 1);
    for (int y = ring.top(); y <= ring.bottom(); ++y) {
        for (int x = ring.left(); x <= ring.right(); ++x) {
            if (window.contains(x, y))
                continue;
            const QRgb c = colourAt(face, x, y);
            const QString where = QStringLiteral("edge at %1,%2").arg(x).arg(y);
            QVERIFY2(c != WindowColour, qPrintable(where));
            QVERIFY2(qGray(WindowColour) - qGray(c) > 60, qPrintable(where));
        }
    }
}

void TestArtwork::dateWindowColourStaysInWindows()
{
    const QImage face = load(FacePath);
    QVERIFY(!face.isNull());
    int stray = 0;
    QPoint first;
    for (int y = 0; y < face.height(); ++y) {
        for (int x = 0; x < face.width(); ++x) {
            if (WeekdayWindow.contains(x, y) || DayWindow.contains(x, y))
                continue;
            if (colourAt(face, x, y) == WindowColour && stray++ == 0)
                first = QPoint(x, y);
        }
    }
    QVERIFY2(stray == 0, qPrintable(QStringLiteral("%1 stray pixels, first at %2,%3")
                                        .arg(stray)
                                        .arg(first.x())
                                        .arg(first.y())));
}

void TestArtwork::hourIndicesMirror_data()
{
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("mirror");
    QTest::addColumn<bool>("acrossVertical");

    // Indices clear of the registers and windows at 3, 6 and 9.
    QTest::newRow("1 and 11 about x") << 1 << 11 << true;
    QTest::newRow("2 and 10 about x") << 2 << 10 << true;
    QTest::newRow("4 and 8 about x") << 4 << 8 << true;
    QTest::newRow("5 and 7 about x") << 5 << 7 << true;
    QTest::newRow("1 and 5 about y") << 1 << 5 << false;
    QTest::newRow("2 and 4 about y") << 2 << 4 << false;
    QTest::newRow("11 and 7 about y") << 11 << 7 << false;
    QTest::newRow("10 and 8 about y") << 10 << 8 << false;
}

void TestArtwork::hourIndicesMirror()
{
    QFETCH(int, hour);
    QFETCH(int, mirror);
    QFETCH(bool, acrossVertical);

    const QImage face = load(FacePath);
    QVERIFY(!face.isNull());
    const QPointF a = indexCentroid(face, hour);
    const QPointF b = indexCentroid(face, mirror);
    QVERIFY2(a.x() > 0 && b.x() > 0, "an hour index is missing");

    const QString detail = QStringLiteral("%1 at (%2, %3), %4 at (%5, %6)")
                               .arg(hour)
                               .arg(a.x(), 0, 'f', 2)
                               .arg(a.y(), 0, 'f', 2)
                               .arg(mirror)
                               .arg(b.x(), 0, 'f', 2)
                               .arg(b.y(), 0, 'f', 2);
    if (acrossVertical) {
        QVERIFY2(std::fabs((a.x() + b.x()) / 2 - PivotX) <= 1.0, qPrintable(detail));
        QVERIFY2(std::fabs(a.y() - b.y()) <= 1.0, qPrintable(detail));
    } else {
        QVERIFY2(std::fabs((a.y() + b.y()) / 2 - PivotY) <= 1.0, qPrintable(detail));
        QVERIFY2(std::fabs(a.x() - b.x()) <= 1.0, qPrintable(detail));
    }
    // Each index sits about 100 px out along its own ray.
    for (const auto &[h, c] : {std::pair{hour, a}, std::pair{mirror, b}}) {
        const double radius = std::hypot(c.x() - PivotX, c.y() - PivotY);
        QVERIFY2(std::fabs(radius - 100) <= 4,
                 qPrintable(QStringLiteral("%1 o'clock at r=%2").arg(h).arg(radius)));
        const double angle = h * 30.0 * Pi / 180;
        const double sideways =
            (c.x() - PivotX) * std::cos(angle) + (c.y() - PivotY) * std::sin(angle);
        QVERIFY2(std::fabs(sideways) <= 1.0,
                 qPrintable(QStringLiteral("%1 o'clock off its ray by %2").arg(h).arg(sideways)));
    }
}

void TestArtwork::hourIndicesCentreOnPivot()
{
    const QImage face = load(FacePath);
    QVERIFY(!face.isNull());
    double x = 0, y = 0;
    const QList<int> hours{1, 2, 4, 5, 7, 8, 10, 11};
    for (int hour : hours) {
        const QPointF c = indexCentroid(face, hour);
        QVERIFY2(c.x() > 0, qPrintable(QStringLiteral("no index at %1 o'clock").arg(hour)));
        x += c.x();
        y += c.y();
    }
    x /= double(hours.size());
    y /= double(hours.size());
    QVERIFY2(std::fabs(x - PivotX) <= 1.0 && std::fabs(y - PivotY) <= 1.0,
             qPrintable(QStringLiteral("dial centre (%1, %2)").arg(x).arg(y)));
}

void TestArtwork::iconIsOpaquePaletteBitmap()
{
    QFile file(QDir(SourceDir).filePath(IconPath));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bmp = file.readAll();
    QVERIFY(bmp.size() > 54);
    QVERIFY(bmp.startsWith("BM"));
    // The clock reads only uncompressed 8-bit palette pictures with a BITMAPINFOHEADER or later.
    QVERIFY(qFromLittleEndian<quint32>(bmp.constData() + 14) >= 40);
    QCOMPARE(qFromLittleEndian<quint16>(bmp.constData() + 28), quint16(8));
    QCOMPARE(qFromLittleEndian<quint32>(bmp.constData() + 30), quint32(0));
    const quint32 tableSize = qFromLittleEndian<quint32>(bmp.constData() + 46);
    QVERIFY2(tableSize > 0 && tableSize <= 16, qPrintable(QString::number(tableSize)));

    const QImage icon = QImage::fromData(bmp);
    QVERIFY(!icon.isNull());
    QSet<QRgb> colours;
    for (int y = 0; y < icon.height(); ++y) {
        for (int x = 0; x < icon.width(); ++x) {
            const QRgb c = icon.pixel(x, y);
            QCOMPARE(qAlpha(c), 255);
            colours.insert(c);
        }
    }
    QVERIFY2(colours.size() <= 16, qPrintable(QString::number(colours.size())));
    // A real picture, not a blank square.
    QVERIFY(colours.size() >= 8);
}

void TestArtwork::desktopIconMatchesScalable_data()
{
    QTest::addColumn<int>("size");

    for (int size : DesktopIconSizes)
        QTest::addRow("%dx%d", size, size) << size;
}

// Each theme size is the scalable picture drawn at that size: the right pixel size (icon themes
// look a file up by its folder's size), opaque, and what an SVG renderer makes of the SVG.
void TestArtwork::desktopIconMatchesScalable()
{
    QFETCH(int, size);

    const QImage icon = load(desktopIconPath(size));
    QVERIFY2(!icon.isNull(), qPrintable(desktopIconPath(size)));
    QCOMPARE(icon.size(), QSize(size, size));
    QVERIFY(!icon.hasAlphaChannel());

    QSvgRenderer svg(QDir(SourceDir).filePath(ScalableIconPath));
    QVERIFY(svg.isValid());
    QCOMPARE(svg.viewBoxF(), QRectF(0, 0, 32, 32));
    // Rendered large and reduced, as the generator does, so only the two drawings differ.
    constexpr int Supersample = 8;
    QImage big(size * Supersample, size * Supersample, QImage::Format_ARGB32_Premultiplied);
    big.fill(Qt::black);
    {
        QPainter p(&big);
        p.setRenderHint(QPainter::Antialiasing);
        svg.render(&p);
    }
    const QImage rendered = big.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_RGB32);
    const QImage reference = icon.convertToFormat(QImage::Format_RGB32);

    double total = 0;
    int worst = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const QRgb a = reference.pixel(x, y);
            const QRgb b = rendered.pixel(x, y);
            const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                    std::abs(qBlue(a) - qBlue(b))});
            total += d;
            worst = std::max(worst, d);
        }
    }
    const double mean = total / (size * size);
    // Two antialiasing methods differ by a level or two; a missing or moved detail by far more.
    QVERIFY2(mean <= 2 && worst <= 24,
             qPrintable(QStringLiteral("mean difference %1, worst %2").arg(mean).arg(worst)));
}

void TestArtwork::committedMatchesGenerator_data()
{
    QTest::addColumn<QString>("path");

    QTest::newRow("face") << FacePath;
    QTest::newRow("icon") << IconPath;
    QTest::newRow("emblem") << EmblemPath;
    for (int size : DesktopIconSizes)
        QTest::addRow("desktop icon %d", size) << desktopIconPath(size);
    QTest::newRow("scalable icon") << ScalableIconPath;
}

void TestArtwork::committedMatchesGenerator()
{
#ifndef ORVANTA_ARTWORK_GENERATOR
    QSKIP("the artwork generator is not part of this build");
#else
    QFETCH(QString, path);
    const Generated &run = generated();
    QVERIFY(run.out.isValid());
    QVERIFY2(run.finished, "the generator did not finish within 60 s");
    QCOMPARE(run.status, QProcess::NormalExit);
    QCOMPARE(run.code, 0);

    QFile fresh(QDir(run.out.path()).filePath(path));
    QFile committed(QDir(SourceDir).filePath(path));
    QVERIFY(fresh.open(QIODevice::ReadOnly));
    QVERIFY(committed.open(QIODevice::ReadOnly));
    // Differences mean the pictures were not regenerated (cmake --build . --target artwork).
    QVERIFY2(fresh.readAll() == committed.readAll(),
             qPrintable(path + QStringLiteral(" is stale")));
#endif
}

const TestArtwork::Generated &TestArtwork::generated()
{
    if (!m_generated) {
        m_generated = std::make_unique<Generated>();
#ifdef ORVANTA_ARTWORK_GENERATOR
        if (m_generated->out.isValid()) {
            QProcess generator;
            generator.start(QStringLiteral(ORVANTA_ARTWORK_GENERATOR), {m_generated->out.path()});
            m_generated->finished = generator.waitForFinished(60000);
            if (m_generated->finished) {
                m_generated->status = generator.exitStatus();
                m_generated->code = generator.exitCode();
            }
        }
#endif
    }
    return *m_generated;
}

QTEST_GUILESS_MAIN(TestArtwork)
#include "tst_artwork.moc"
