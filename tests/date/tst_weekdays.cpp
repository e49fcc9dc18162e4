// The weekday names of every locale as the clock window writes them, and text in scripts the date
// font lacks as the font system draws it: whatever font the system has for a script, or none, the
// text stays in the date's line, leaves the date windows' frames alone and never covers the day.

#include "clock/date/datefont.h"
#include "clock/date/datewindows.h"
#include "clock/date/systemtext.h"
#include "clock/drawing/clockface.h"
#include "clock/drawing/facerenderer.h"
#include "clock/umontre1.h"
#include "shell/indexedbitmap.h"
#include "tests/support/facetesting.h"

#include <QLocale>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <vector>

Q_DECLARE_METATYPE(orvanta::WeekdayNames)

using namespace orvanta;

namespace {

// A clock the test sets by hand.
struct FixedClock
{
    std::shared_ptr<QDateTime> now = std::make_shared<QDateTime>();
    TFmontre1::Clock function() const
    {
        return [now = now] { return *now; };
    }
};

// Sunday 22 to Saturday 28 March 2026: two-digit days, the widest the day window holds.
const QDate kSunday(2026, 3, 22);

// The picture's text line: 13 pixels of character height under 3 of leading, rows 255 to 270 of
// the face, down to the date windows' bottom frame line; from the weekday's place rightwards.
const orvanta::DatePositions kPositions;
constexpr int kLineHeight = 16;
constexpr int kLineTop = 255;
constexpr int kLineBottom = kLineTop + kLineHeight - 1;

// The picture's pixels that differ between two pictures of the same size, and their bounds.
struct Difference
{
    QRect bounds;
    std::vector<QPoint> pixels;
};

Difference differenceOf(const QImage &before, const QImage &after)
{
    Difference difference;
    for (int y = 0; y < before.height(); ++y) {
        if (std::memcmp(before.constScanLine(y), after.constScanLine(y),
                        size_t(before.width()) * size_t(before.depth() / 8))
            == 0)
            continue;
        for (int x = 0; x < before.width(); ++x) {
            if (before.pixel(x, y) != after.pixel(x, y)) {
                difference.bounds |= QRect(x, y, 1, 1);
                difference.pixels.emplace_back(x, y);
            }
        }
    }
    return difference;
}

// What the font system draws for `text`, measured in an image large enough for any glyph.
struct Drawn
{
    QRect ink;
    int inkPixels = 0;
};

Drawn drawnByTheFontSystem(const QString &text, QFont font)
{
    font.setStyleStrategy(QFont::NoAntialias);
    const int size = font.pixelSize();
    QImage image(size * (int(text.size()) + 8), size * 8, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(size * 4, size * 4), text);
    painter.end();
    Drawn drawn;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                drawn.ink |= QRect(x, y, 1, 1);
                ++drawn.inkPixels;
            }
    return drawn;
}

QFont fontAt(const QString &family, int pixelSize)
{
    QFont font(family);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    return font;
}

// An 8-bit picture of a few colours, none of them the date's black or white, but both in the
// palette.
QImage smallPicture(const QSize &size)
{
    QImage picture(size, QImage::Format_Indexed8);
    picture.setColorTable(
        {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(245, 243, 244), qRgb(40, 60, 90)});
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, 2 + (x + y) % 2);
    return picture;
}

} // namespace

class TestWeekdays : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyLocaleStaysInTheDateLine_data();
    void everyLocaleStaysInTheDateLine();
    void fontSystemTextFitsTheLine_data();
    void fontSystemTextFitsTheLine();
    void fontSystemTextStandsOnTheDateBaseline();
    void textsAreCutAtThePictureEdges_data();
    void textsAreCutAtThePictureEdges();

private:
    QImage m_face;
    // Per day of the month: the day's cell and the picture with nothing but the day written.
    std::map<int, std::pair<QRect, QImage>> m_dayAlone;
};

void TestWeekdays::initTestCase()
{
    const QImage face = readPicture(":/clock/face.bmp");
    m_face = testing::pictureOf(FaceRenderer(face));
    for (int i = 0; i < 7; ++i) {
        const int day = kSunday.addDays(i).day();
        FaceRenderer picture(face);
        const DateText text{QPoint(kPositions.DayX, kPositions.DayY),
                            *datefont::layOut(QString::number(day))};
        picture.replaceTexts({}, {text});
        m_dayAlone[day] = {text.cell(), testing::pictureOf(picture)};
    }
}

void TestWeekdays::everyLocaleStaysInTheDateLine_data()
{
    QTest::addColumn<WeekdayNames>("names");
    // The window is given the names alone: locales that share them (the territories of one
    // language, mostly) would draw the same pixels again. One row per set of names, named after
    // the first locale that has it.
    std::map<WeekdayNames, QStringList> locales;
    std::vector<WeekdayNames> order;
    for (const QLocale &locale : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript,
                                                          QLocale::AnyTerritory)) {
        const WeekdayNames names = shortWeekdayNames(locale);
        auto &sharing = locales[names];
        if (sharing.isEmpty())
            order.push_back(names);
        sharing << QString("%1_%2_%3")
                       .arg(QLocale::languageToCode(locale.language()),
                            QLocale::scriptToCode(locale.script()),
                            QLocale::territoryToCode(locale.territory()));
    }
    for (const WeekdayNames &names : order) {
        const QStringList &sharing = locales.at(names);
        const QString tag =
            sharing.size() == 1
                ? sharing.front()
                : QString("%1 and %2 more").arg(sharing.front()).arg(sharing.size() - 1);
        QTest::newRow(qPrintable(tag)) << names;
    }
}

void TestWeekdays::everyLocaleStaysInTheDateLine()
{
    QFETCH(WeekdayNames, names);
    FixedClock clock;
    TFmontre1 window(clock.function(), names);
    const QRgb black = qRgb(0, 0, 0);
    const QRgb white = qRgb(255, 255, 255);
    for (int i = 0; i < 7; ++i) {
        const QDate date = kSunday.addDays(i);
        *clock.now = QDateTime(date, QTime(10, 10, 40));
        window.Timer1Timer();
        const QImage picture = testing::pictureOf(window.face().renderer());
        const QString name = names[size_t(date.dayOfWeek() % 7)];
        const QString what = QString("%1 %2").arg(date.toString(Qt::ISODate), name);

        // The white cells fill the line from the weekday's place, no higher and no lower: the date
        // windows' frame lines above and below stay as they were. Only black and white are written.
        const Difference written = differenceOf(m_face, picture);
        QVERIFY2(written.bounds.top() == kLineTop && written.bounds.bottom() == kLineBottom
                     && written.bounds.left() == kPositions.WeekdayX,
                 qPrintable(QString("%1: pixels written in rows %2 to %3 from column %4")
                                .arg(what)
                                .arg(written.bounds.top())
                                .arg(written.bounds.bottom())
                                .arg(written.bounds.left())));
        for (const QPoint &p : written.pixels) {
            const QRgb colour = picture.pixel(p);
            QVERIFY2(colour == black || colour == white,
                     qPrintable(QString("%1: colour %2 written at (%3, %4)")
                                    .arg(what)
                                    .arg(colour, 8, 16)
                                    .arg(p.x())
                                    .arg(p.y())));
        }

        // The name has ink in the weekday window (whose inside ends at column 259).
        const QRect weekdayWindow(QPoint(kPositions.WeekdayX, kLineTop), QPoint(259, kLineBottom));
        bool inked = false;
        for (const QPoint &p : written.pixels)
            inked = inked || (weekdayWindow.contains(p) && picture.pixel(p) == black);
        QVERIFY2(inked, qPrintable(what + ": nothing written in the weekday window"));

        // However long the name, the day reads as if it were written alone.
        const auto &[dayCell, dayAlone] = m_dayAlone.at(date.day());
        QVERIFY2(picture.copy(dayCell) == dayAlone.copy(dayCell),
                 qPrintable(what + ": the day's cell was written over"));
    }
}

void TestWeekdays::fontSystemTextFitsTheLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixelSize");
    // The clock's own request, and sizes whose lines are far taller than the date's.
    QTest::newRow("Japanese, the clock's font") << "水"
                                                << "MS Sans Serif" << 13;
    QTest::newRow("Chinese, large") << "周三"
                                    << "MS Sans Serif" << 40;
    QTest::newRow("Arabic") << "الأربعاء"
                            << "MS Sans Serif" << 13;
    QTest::newRow("Devanagari, marks above and below") << "शुक्र"
                                                       << "MS Sans Serif" << 13;
    QTest::newRow("Thai, stacked marks") << "กั้ปู่"
                                         << "MS Sans Serif" << 13;
    QTest::newRow("Tibetan stacks") << "ཉི་མ་ སྤེན་པ་"
                                    << "MS Sans Serif" << 13;
    QTest::newRow("Korean, large") << "수요일"
                                   << "MS Sans Serif" << 30;
    QTest::newRow("Latin marks above and below, large") << "Ẹ́ọ̀ǵ"
                                                        << "DejaVu Sans" << 30;
    QTest::newRow("a script no font has") << "\U00011F04\U00011F05"
                                          << "MS Sans Serif" << 13;
}

void TestWeekdays::fontSystemTextFitsTheLine()
{
    QFETCH(QString, text);
    QFETCH(QString, family);
    QFETCH(int, pixelSize);
    const QFont font = fontAt(family, pixelSize);
    const QFont fitted = systemtext::fitted(font, {text});
    const datefont::Layout laidOut = systemtext::layOut(text, font);

    // All the ink of the text as the font system draws it at the fitted size, none cut off, in the
    // line and from its left.
    const Drawn whole = drawnByTheFontSystem(text, fitted);
    QVERIFY(whole.inkPixels > 0);
    QVERIFY2(whole.ink.height() <= kLineHeight,
             qPrintable(QString("%1 rows tall").arg(whole.ink.height())));
    QCOMPARE(int(laidOut.ink.size()), whole.inkPixels);
    for (const QPoint &p : laidOut.ink)
        QVERIFY2(p.y() >= 0 && p.y() < kLineHeight && p.x() >= 0 && p.x() < laidOut.width,
                 qPrintable(QString("ink at (%1, %2) of a cell %3 wide")
                                .arg(p.x())
                                .arg(p.y())
                                .arg(laidOut.width)));
    // The font is made smaller only as far as it must.
    QVERIFY(fitted.pixelSize() <= pixelSize);
    if (fitted.pixelSize() < pixelSize)
        QVERIFY(drawnByTheFontSystem(text, fontAt(family, fitted.pixelSize() + 1)).ink.height()
                > kLineHeight);
    // The font fitted to several texts fits each of them.
    const QFont together = systemtext::fitted(font, {text, "水"});
    QVERIFY(together.pixelSize() <= fitted.pixelSize());
    QVERIFY(drawnByTheFontSystem(text, together).ink.height() <= kLineHeight);
}

void TestWeekdays::fontSystemTextStandsOnTheDateBaseline()
{
    // Text short enough for the line keeps the date font's baseline, whatever the font's own
    // line: its capitals end on the row the date font's end on.
    const auto bottomOf = [](const datefont::Layout &layout) {
        int bottom = -1;
        for (const QPoint &p : layout.ink)
            bottom = std::max(bottom, p.y());
        return bottom;
    };
    const std::optional<datefont::Layout> builtIn = datefont::layOut(u"HE");
    QVERIFY(builtIn);
    for (const int size : {9, 11, 13, 14}) {
        const datefont::Layout drawn = systemtext::layOut("HE", fontAt("DejaVu Sans", size));
        QCOMPARE(bottomOf(drawn), bottomOf(*builtIn));
    }
}

void TestWeekdays::textsAreCutAtThePictureEdges_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QString>("text");
    QTest::newRow("past the right edge, date font") << QPoint(30, 2) << "Pachibelushi";
    QTest::newRow("past the right edge, font system") << QPoint(30, 2) << "水曜日";
    QTest::newRow("below the bottom edge") << QPoint(2, 12) << "Mi.";
    QTest::newRow("below the bottom edge, font system") << QPoint(2, 12) << "शुक्र";
    QTest::newRow("above and left of the picture") << QPoint(-6, -9) << "周三";
    QTest::newRow("wholly outside") << QPoint(60, 40) << "水";
}

void TestWeekdays::textsAreCutAtThePictureEdges()
{
    QFETCH(QPoint, at);
    QFETCH(QString, text);
    const QImage original = smallPicture(QSize(48, 20));
    FaceRenderer picture(original);
    const QFont font = fontAt("MS Sans Serif", 13);
    const std::optional<datefont::Layout> builtIn = datefont::layOut(text);
    const DateText laidOut{at, builtIn ? *builtIn : systemtext::layOut(text, font)};
    const QRect changed = picture.replaceTexts({}, {laidOut});
    QCOMPARE(changed,
             QRect(at, QSize(laidOut.layout.width, kLineHeight)).intersected(original.rect()));
    // Nothing outside the cell changes, and putting the cell back restores the picture.
    const QImage before = testing::pictureOf(FaceRenderer(original), original.size());
    const Difference written = differenceOf(before, testing::pictureOf(picture, original.size()));
    QVERIFY(changed.contains(written.bounds) || written.pixels.empty());
    picture.replaceTexts({laidOut.cell()}, {});
    QCOMPARE(testing::pictureOf(picture, original.size()), before);
}

QTEST_MAIN(TestWeekdays)
#include "tst_weekdays.moc"
