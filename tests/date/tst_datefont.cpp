/*
 * Checks the date font by laying out short texts and comparing the pixels they ink. The tests turn
 * each layout into a set of (column, row) pairs, so letters, marks and whole words can be compared
 * with set operations instead of stored pictures. Single characters are held to exact rows and to
 * their advance, and text and accented letters are then checked against those single characters.
 * The last tests ask which texts the font refuses and whether it covers the weekday names of whole
 * groups of locales.
 */
#include "clock/date/datefont.h"
#include "clock/date/weekdays.h"

#include <QLocale>
#include <QTest>

#include <algorithm>
#include <set>

using orvanta::datefont::kHeight;
using orvanta::datefont::layOut;

namespace {

using Ink = std::set<std::pair<int, int>>;

// The set drops the order and any repeats of the layout's points, so two layouts are equal when
// they ink the same pixels. Its sorted order is also what std::includes and std::set_difference
// need later.
Ink inkOf(const orvanta::datefont::Layout &layout)
{
    Ink ink;
    for (const QPoint &p : layout.ink)
        ink.insert({p.x(), p.y()});
    return ink;
}

// Rows count downwards, so the top is the smallest y. Empty ink gives kHeight, one past the last
// row.
int topOf(const Ink &ink)
{
    int top = kHeight;
    for (const auto &[x, y] : ink)
        top = std::min(top, y);
    return top;
}

// Rows of the line: capitals and digits stand on rows 3 to 11, small letters on 5 to 11, and
// descenders reach down to row 14 at most; the line's last row stays free.
constexpr int kCapitalTop = 3;
constexpr int kSmallTop = 5;
// Letters without a descender end on this row, so a mark below a letter has to start on row 12 or
// lower. Short tails are written relative to it: + 2 means they reach row 13.
constexpr int kLastRowAboveBaseline = 11;
constexpr int kLastDescenderRow = 14;

} // namespace

// Qt Test runs a slot once for each row its _data partner adds, so the column names and types
// there must match the QFETCH lines.
class TestDateFont : public QObject
{
    Q_OBJECT

private slots:
    void glyphsSitInTheirLine_data();
    void glyphsSitInTheirLine();
    void textIsItsCharactersSideBySide();
    void accentedLettersAreTheLetterAndItsMarks_data();
    void accentedLettersAreTheLetterAndItsMarks();
    void textWithoutGlyphsIsRefused_data();
    void textWithoutGlyphsIsRefused();
    void weekdaysAreCovered_data();
    void weekdaysAreCovered();
};

// The two rows are exact limits that each character of the string must reach by itself, not bounds
// for the group. A character with another extent needs a data row of its own, as the capital with
// an upturn has: rows 1 to 11.
void TestDateFont::glyphsSitInTheirLine_data()
{
    QTest::addColumn<QString>("characters");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("bottom");
    QTest::newRow("digits") << "0123456789" << kCapitalTop << kLastRowAboveBaseline;
    QTest::newRow("capitals") << "ABCDEFGHIJKLMNOPRSTUVWXYZ" << kCapitalTop
                              << kLastRowAboveBaseline;
    QTest::newRow("ascenders") << "bdfhklß" << kCapitalTop << kLastRowAboveBaseline;
    QTest::newRow("small letters") << "acemnorsuvwxzıæœø" << kSmallTop << kLastRowAboveBaseline;
    QTest::newRow("descenders") << "gpqy" << kSmallTop << kLastDescenderRow;
    QTest::newRow("full stop") << "." << kLastRowAboveBaseline << kLastRowAboveBaseline;
    QTest::newRow("Cyrillic capitals")
        << "АБВГЕЖЗИКЛМНОПРСТУФХЧШЪЫЬЭЮЯЄІӀҮҸӘ" << kCapitalTop << kLastRowAboveBaseline;
    QTest::newRow("Cyrillic capitals with tails")
        << "ДЦЩҶ" << kCapitalTop << kLastRowAboveBaseline + 2;
    QTest::newRow("Cyrillic letters as tall as capitals")
        << "бґӏ" << kCapitalTop << kLastRowAboveBaseline;
    QTest::newRow("Cyrillic capital with upturn")
        << "Ґ" << kCapitalTop - 2 << kLastRowAboveBaseline;
    QTest::newRow("Cyrillic small letters")
        << "авгежзиклмнопстхчшъыьэюяєәҹ" << kSmallTop << kLastRowAboveBaseline;
    QTest::newRow("Cyrillic small letters with tails")
        << "дцщҗҷ" << kSmallTop << kLastRowAboveBaseline + 2;
    QTest::newRow("Cyrillic descenders") << "руү" << kSmallTop << kLastDescenderRow;
    QTest::newRow("Cyrillic ef") << "ф" << kCapitalTop << kLastDescenderRow;
    QTest::newRow("Greek capitals")
        << "ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ" << kCapitalTop << kLastRowAboveBaseline;
    QTest::newRow("Greek ascenders") << "δθλ" << kCapitalTop << kLastRowAboveBaseline;
    QTest::newRow("Greek small letters") << "αεικνοπστυω" << kSmallTop << kLastRowAboveBaseline;
    QTest::newRow("Greek descenders") << "γημρφχ" << kSmallTop << kLastDescenderRow;
    QTest::newRow("Greek ascenders and descenders") << "βψ" << kCapitalTop << kLastDescenderRow;
    QTest::newRow("Greek zeta and xi") << "ζξ" << kCapitalTop << kLastRowAboveBaseline + 2;
    QTest::newRow("Greek final sigma") << "ς" << kSmallTop << kLastRowAboveBaseline + 1;
}

void TestDateFont::glyphsSitInTheirLine()
{
    QFETCH(QString, characters);
    QFETCH(int, top);
    QFETCH(int, bottom);
    // This walks UTF-16 units, so a character outside the basic plane would be split into two
    // halves. Keep such characters out of these strings.
    for (const QChar c : characters) {
        const auto laidOut = layOut(QString(c));
        QVERIFY2(laidOut, qPrintable(QString("'%1' has no glyph").arg(c)));
        const Ink ink = inkOf(*laidOut);
        QVERIFY2(!ink.empty(), qPrintable(QString("'%1' has no ink").arg(c)));
        // Both start values lie outside the line, so the first pixel replaces them.
        int first = kHeight, last = -1;
        for (const auto &[x, y] : ink) {
            // The last column of the advance is the space before the next character.
            QVERIFY2(x >= 0 && x < laidOut->width - 1,
                     qPrintable(QString("'%1': ink in column %2 of an advance of %3")
                                    .arg(c)
                                    .arg(x)
                                    .arg(laidOut->width)));
            first = std::min(first, y);
            last = std::max(last, y);
        }
        QVERIFY2(first == top && last == bottom,
                 qPrintable(QString("'%1' stands on rows %2 to %3, expected %4 to %5")
                                .arg(c)
                                .arg(first)
                                .arg(last)
                                .arg(top)
                                .arg(bottom)));
    }
}

// Requires plain concatenation: a character has the same ink and advance in a word as alone, with
// no kerning between pairs. "Th 2" includes a space, which must therefore lay out by itself too.
void TestDateFont::textIsItsCharactersSideBySide()
{
    for (const QString &text : {QString("lun."), QString("Mo."), QString("31"), QString("sáb"),
                                QString("Th 2"), QString("Пн"), QString("Σάβ")}) {
        const auto whole = layOut(text);
        QVERIFY2(whole, qPrintable(text));
        Ink expected;
        int x = 0;
        for (const QChar c : text) {
            const auto one = layOut(QString(c));
            QVERIFY(one);
            for (const auto &[px, py] : inkOf(*one))
                expected.insert({x + px, py});
            // Each glyph starts where the advances before it end. With advances of 6 and 5, the
            // second glyph's column 0 lands in column 6 and the whole width is 11.
            x += one->width;
        }
        // The ink alone would not show a wrong advance after the last character.
        QCOMPARE(whole->width, x);
        QVERIFY2(inkOf(*whole) == expected, qPrintable(text));
    }
}

// The letter column names the shape that must remain once the mark is taken away. For í, ī and ї
// that is the dotless ı, because the mark takes the place of the dot.
void TestDateFont::accentedLettersAreTheLetterAndItsMarks_data()
{
    QTest::addColumn<QString>("accented");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<bool>("below");
    QTest::newRow("é") << "é"
                       << "e" << false;
    QTest::newRow("ü") << "ü"
                       << "u" << false;
    QTest::newRow("â") << "â"
                       << "a" << false;
    QTest::newRow("ñ") << "ñ"
                       << "n" << false;
    QTest::newRow("å") << "å"
                       << "a" << false;
    QTest::newRow("č") << "č"
                       << "c" << false;
    QTest::newRow("ő") << "ő"
                       << "o" << false;
    QTest::newRow("í loses the dot of i") << "í"
                                          << "ı" << false;
    QTest::newRow("ī, a mark wider than its letter") << "ī"
                                                     << "ı" << false;
    QTest::newRow("capital É") << "É"
                               << "E" << false;
    QTest::newRow("capital Å") << "Å"
                               << "A" << false;
    QTest::newRow("ç") << "ç"
                       << "c" << true;
    QTest::newRow("capital Ç") << "Ç"
                               << "C" << true;
    QTest::newRow("ș") << "ș"
                       << "s" << true;
    QTest::newRow("ą") << "ą"
                       << "a" << true;
    QTest::newRow("Cyrillic й") << "й"
                                << "и" << false;
    QTest::newRow("Cyrillic ё") << "ё"
                                << "е" << false;
    QTest::newRow("Cyrillic ў") << "ў"
                                << "у" << false;
    QTest::newRow("Cyrillic ї loses the dot of і") << "ї"
                                                   << "ı" << false;
    QTest::newRow("Cyrillic capital Й") << "Й"
                                        << "И" << false;
    QTest::newRow("Greek ά") << "ά"
                             << "α" << false;
    QTest::newRow("Greek ί") << "ί"
                             << "ι" << false;
    QTest::newRow("Greek ύ") << "ύ"
                             << "υ" << false;
}

void TestDateFont::accentedLettersAreTheLetterAndItsMarks()
{
    QFETCH(QString, accented);
    QFETCH(QString, letter);
    QFETCH(bool, below);
    const auto withMark = layOut(accented);
    const auto plain = layOut(letter);
    QVERIFY(withMark && plain);
    // A mark wider than a narrow letter widens the character; otherwise the letter's advance holds.
    QVERIFY(withMark->width >= plain->width);
    if (letter != "ı")
        QCOMPARE(withMark->width, plain->width);
    const Ink all = inkOf(*withMark);
    const Ink base = inkOf(*plain);
    // The sets are compared without shifting, so the letter's pixels must be inked in the same
    // columns and rows with the mark as without it, even where the mark widens the advance.
    QVERIFY(std::includes(all.begin(), all.end(), base.begin(), base.end()));
    Ink mark;
    // What the letter does not ink counts as the mark.
    std::set_difference(all.begin(), all.end(), base.begin(), base.end(),
                        std::inserter(mark, mark.end()));
    QVERIFY(!mark.empty());
    for (const auto &[x, y] : mark) {
        // A mark above must end before the letter's own top row: over e, which starts on row 5, it
        // may use rows 0 to 4, but over E only rows 0 to 2.
        QVERIFY2(below ? y > kLastRowAboveBaseline && y < kHeight : y >= 0 && y < topOf(base),
                 qPrintable(QString("mark pixel (%1, %2)").arg(x).arg(y)));
        QVERIFY2(x >= 0 && x < withMark->width - 1,
                 qPrintable(QString("mark pixel (%1, %2)").arg(x).arg(y)));
    }
}

// One character without a glyph must refuse the whole text, so "moש" fails although its first two
// letters can be drawn.
void TestDateFont::textWithoutGlyphsIsRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("Armenian") << "երկ";
    QTest::newRow("Georgian") << "ორშ";
    QTest::newRow("Japanese") << "月";
    QTest::newRow("one letter of another script among Latin ones") << "moש";
    QTest::newRow("a Cyrillic letter the font lacks") << "Ђ";
    // This one character is two QChars, a surrogate pair.
    QTest::newRow("outside the basic plane") << "\U0001D400";
    // Falling back to the bare e would fail here.
    QTest::newRow("a letter with a mark the font lacks") << "ẹ";
    QTest::newRow("a symbol") << "@";
}

void TestDateFont::textWithoutGlyphsIsRefused()
{
    QFETCH(QString, text);
    QVERIFY(!layOut(text));
}

// A row holds a whole list of locales, which must share one script because the test takes the
// script from the first.
void TestDateFont::weekdaysAreCovered_data()
{
    QTest::addColumn<QList<QLocale>>("locales");
    // The widely used languages written in the Latin script: their short weekday names are drawn
    // with the date font, never by loading the font system. (Letters such as ɔ, ŋ or ẹ of some
    // African languages, and the scripts below, come from the font system.)
    QList<QLocale> latin;
    for (const char *language :
         {"af", "az", "ca", "cs", "cy", "da", "de", "en", "es", "et", "eu", "fi", "fil",
          "fr", "ga", "gl", "hr", "hu", "id", "is", "it", "lt", "lv", "ms", "nb", "nl",
          "pl", "pt", "ro", "sk", "sl", "sq", "sv", "sw", "tr", "uz", "vi"})
        latin << QLocale(QString::fromLatin1(language));
    QTest::newRow("Latin") << latin;
    // Every locale written in these scripts.
    QTest::newRow("Cyrillic") << QLocale::matchingLocales(
        QLocale::AnyLanguage, QLocale::CyrillicScript, QLocale::AnyTerritory);
    QTest::newRow("Greek") << QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::GreekScript,
                                                       QLocale::AnyTerritory);
}

void TestDateFont::weekdaysAreCovered()
{
    QFETCH(QList<QLocale>, locales);
    // An empty list would have no first locale to read, and the loop would check nothing.
    QVERIFY(!locales.isEmpty());
    const QLocale::Script script = locales.first().script();
    QStringList missing;
    for (const QLocale &locale : locales) {
        // A language code names no script, so this confirms that Qt resolved it to the expected
        // one.
        QCOMPARE(locale.script(), script);
        for (const QString &name : orvanta::shortWeekdayNames(locale))
            if (!layOut(name))
                missing << QString("%1: %2").arg(locale.name(), name);
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
}

// No application object is created, so what these tests call has to work without one.
QTEST_APPLESS_MAIN(TestDateFont)
#include "tst_datefont.moc"
