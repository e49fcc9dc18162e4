/*
 * Turns a short text into black pixels from bitmaps held as strings in constant tables, with no
 * font loaded. layOut walks the text one character at a time, moving a pen along and collecting
 * ink in line coordinates, where row 0 is the top of the line. A character is drawn from its own
 * glyph if the table has one; otherwise it is decomposed into a base letter and combining marks,
 * which are stacked around the letter's ink. One character that cannot be built either way fails
 * the whole text, so a caller gets a complete layout or nothing.
 */
#include "datefont.h"

#include <QString>

#include <algorithm>
#include <climits>
#include <string_view>

namespace datefont {

namespace {

// Rows of the line: 3 is the top of the capitals and the ascenders, 5 the top of the small
// letters, 11 the last row above the baseline, 12 to 14 the descenders.
constexpr int kCapitalTop = 3;
constexpr int kSmallTop = 5;
// The first row under the baseline: rows count from 0, so the ascent of 12 covers rows 0 to 11.
// Marks below a letter start here.
constexpr int kBaselineRow = kAscent;

// A character drawn as a whole. A row's place in the line is `top` plus its index in `rows`, so a
// descender is simply more rows: 'g' starts at row 5 and its ten rows end at 14.
struct Glyph
{
    char16_t code;
    int top;
    // Rows from `top` down, separated by '|'; '#' is ink. The advance is the widest row plus one
    // column of space.
    std::string_view rows;
};

// clang-format off
constexpr Glyph kGlyphs[] = {
    {u' ', kCapitalTop, "..."},
    {u'.', 11, ".#"},
    {u',', 11, ".#|#."},
    {u'\'', kCapitalTop, "#|#|#"},
    {u'-', 8, "####"},
    {u':', 6, ".#||||.#"},
    {u'/', kCapitalTop, "....#|....#|...#.|...#.|..#..|.#...|.#...|#....|#...."},
    {u'(', kCapitalTop, "..#|.#.|#..|#..|#..|#..|#..|.#.|..#"},
    {u')', kCapitalTop, "#..|.#.|..#|..#|..#|..#|..#|.#.|#.."},

    {u'0', kCapitalTop, ".####.|#....#|#....#|#....#|#....#|#....#|#....#|#....#|.####."},
    {u'1', kCapitalTop, "...#..|..##..|.#.#..|...#..|...#..|...#..|...#..|...#..|.#####"},
    {u'2', kCapitalTop, ".####.|#....#|.....#|.....#|....#.|...#..|..#...|.#....|######"},
    {u'3', kCapitalTop, ".####.|#....#|.....#|.....#|..###.|.....#|.....#|#....#|.####."},
    {u'4', kCapitalTop, "....#.|...##.|..#.#.|.#..#.|#...#.|######|....#.|....#.|....#."},
    {u'5', kCapitalTop, "######|#.....|#.....|#####.|.....#|.....#|.....#|#....#|.####."},
    {u'6', kCapitalTop, "..###.|.#....|#.....|#.....|#####.|#....#|#....#|#....#|.####."},
    {u'7', kCapitalTop, "######|.....#|....#.|....#.|...#..|...#..|..#...|..#...|..#..."},
    {u'8', kCapitalTop, ".####.|#....#|#....#|#....#|.####.|#....#|#....#|#....#|.####."},
    {u'9', kCapitalTop, ".####.|#....#|#....#|#....#|.#####|.....#|.....#|....#.|.###.."},

    {u'A', kCapitalTop, "...#...|..#.#..|..#.#..|.#...#.|.#...#.|.#####.|#.....#|#.....#|#.....#"},
    {u'B', kCapitalTop, "#####.|#....#|#....#|#....#|#####.|#....#|#....#|#....#|#####."},
    {u'C', kCapitalTop, "..####.|.#....#|#......|#......|#......|#......|#......|.#....#|..####."},
    {u'D', kCapitalTop, "#####..|#....#.|#.....#|#.....#|#.....#|#.....#|#.....#|#....#.|#####.."},
    {u'E', kCapitalTop, "######|#.....|#.....|#.....|#####.|#.....|#.....|#.....|######"},
    {u'F', kCapitalTop, "######|#.....|#.....|#.....|#####.|#.....|#.....|#.....|#....."},
    {u'G', kCapitalTop, "..####.|.#....#|#......|#......|#..####|#.....#|#.....#|.#....#|..####."},
    {u'H', kCapitalTop, "#.....#|#.....#|#.....#|#.....#|#######|#.....#|#.....#|#.....#|#.....#"},
    {u'I', kCapitalTop, ".#|.#|.#|.#|.#|.#|.#|.#|.#"},
    {u'J', kCapitalTop, "....#|....#|....#|....#|....#|....#|#...#|#...#|.###."},
    {u'K', kCapitalTop, "#....#|#...#.|#..#..|#.#...|##....|#.#...|#..#..|#...#.|#....#"},
    {u'L', kCapitalTop, "#....|#....|#....|#....|#....|#....|#....|#....|#####"},
    {u'M', kCapitalTop, "#.......#|##.....##|#.#...#.#|#.#...#.#|#..#.#..#|#..#.#..#|#...#...#|#.......#|#.......#"},
    {u'N', kCapitalTop, "#.....#|##....#|#.#...#|#.#...#|#..#..#|#...#.#|#...#.#|#....##|#.....#"},
    {u'O', kCapitalTop, "..####..|.#....#.|#......#|#......#|#......#|#......#|#......#|.#....#.|..####.."},
    {u'P', kCapitalTop, "#####.|#....#|#....#|#....#|#####.|#.....|#.....|#.....|#....."},
    {u'Q', kCapitalTop, "..####..|.#....#.|#......#|#......#|#......#|#......#|#....#.#|.#....#.|..####.#"},
    {u'R', kCapitalTop, "#####.|#....#|#....#|#....#|#####.|#..#..|#...#.|#....#|#....#"},
    {u'S', kCapitalTop, ".####.|#....#|#.....|#.....|.####.|.....#|.....#|#....#|.####."},
    {u'T', kCapitalTop, "#######|...#...|...#...|...#...|...#...|...#...|...#...|...#...|...#..."},
    {u'U', kCapitalTop, "#.....#|#.....#|#.....#|#.....#|#.....#|#.....#|#.....#|.#...#.|..###.."},
    {u'V', kCapitalTop, "#.....#|#.....#|.#...#.|.#...#.|.#...#.|..#.#..|..#.#..|...#...|...#..."},
    {u'W', kCapitalTop, "#...#...#|#...#...#|#...#...#|#...#...#|.#.#.#.#.|.#.#.#.#.|.#.#.#.#.|..#...#..|..#...#.."},
    {u'X', kCapitalTop, "#.....#|.#...#.|.#...#.|..#.#..|...#...|..#.#..|.#...#.|.#...#.|#.....#"},
    {u'Y', kCapitalTop, "#.....#|.#...#.|.#...#.|..#.#..|...#...|...#...|...#...|...#...|...#..."},
    {u'Z', kCapitalTop, "#######|......#|.....#.|....#..|...#...|..#....|.#.....|#......|#######"},

    {u'a', kSmallTop, ".####.|.....#|.....#|.#####|#....#|#...##|.###.#"},
    {u'b', kCapitalTop, "#.....|#.....|#.###.|##...#|#....#|#....#|#....#|##...#|#.###."},
    {u'c', kSmallTop, ".###.|#...#|#....|#....|#....|#...#|.###."},
    {u'd', kCapitalTop, ".....#|.....#|.###.#|#...##|#....#|#....#|#....#|#...##|.###.#"},
    {u'e', kSmallTop, ".####.|#....#|#....#|######|#.....|#....#|.####."},
    {u'f', kCapitalTop, "..##|.#..|####|.#..|.#..|.#..|.#..|.#..|.#.."},
    {u'g', kSmallTop, ".###.#|#...##|#....#|#....#|#....#|#...##|.###.#|.....#|#....#|.####."},
    {u'h', kCapitalTop, "#.....|#.....|#.###.|##...#|#....#|#....#|#....#|#....#|#....#"},
    {u'i', kCapitalTop, ".#||.#|.#|.#|.#|.#|.#|.#"},
    {u'j', kCapitalTop, "..#||..#|..#|..#|..#|..#|..#|..#|..#|..#|##."},
    {u'k', kCapitalTop, "#....|#....|#...#|#..#.|#.#..|##...|#.#..|#..#.|#...#"},
    {u'l', kCapitalTop, ".#|.#|.#|.#|.#|.#|.#|.#|.#"},
    {u'm', kSmallTop, "#.##.##.|##..#..#|#...#..#|#...#..#|#...#..#|#...#..#|#...#..#"},
    {u'n', kSmallTop, "#.###.|##...#|#....#|#....#|#....#|#....#|#....#"},
    {u'o', kSmallTop, ".####.|#....#|#....#|#....#|#....#|#....#|.####."},
    {u'p', kSmallTop, "#.###.|##...#|#....#|#....#|#....#|##...#|#.###.|#.....|#.....|#....."},
    {u'q', kSmallTop, ".###.#|#...##|#....#|#....#|#....#|#...##|.###.#|.....#|.....#|.....#"},
    {u'r', kSmallTop, "#.##|##..|#...|#...|#...|#...|#..."},
    {u's', kSmallTop, ".####|#....|#....|.###.|....#|....#|####."},
    {u't', 4, ".#..|####|.#..|.#..|.#..|.#..|.#..|..##"},
    {u'u', kSmallTop, "#....#|#....#|#....#|#....#|#....#|#...##|.###.#"},
    {u'v', kSmallTop, "#...#|#...#|.#.#.|.#.#.|.#.#.|..#..|..#.."},
    {u'w', kSmallTop, "#...#...#|#...#...#|#...#...#|.#.#.#.#.|.#.#.#.#.|..#...#..|..#...#.."},
    {u'x', kSmallTop, "#...#|.#.#.|.#.#.|..#..|.#.#.|.#.#.|#...#"},
    {u'y', kSmallTop, "#...#|#...#|.#.#.|.#.#.|.#.#.|..#..|..#..|..#..|.#...|#...."},
    {u'z', kSmallTop, "#####|....#|...#.|..#..|.#...|#....|#####"},

    // Letters that are not a letter and a mark.
    {u'\u0131', kSmallTop, ".#|.#|.#|.#|.#|.#|.#"},                                       // dotless i
    {u'\u0237', kSmallTop, "..#|..#|..#|..#|..#|..#|..#|..#|..#|##."},                    // dotless j
    {u'\u00DF', kCapitalTop, ".###.|#...#|#...#|#..#.|#.#..|#..#.|#...#|#...#|#.##."},      // sharp s
    {u'\u00F8', kSmallTop, ".####.#|#....#.|#...#.#|#..#..#|#.#...#|.#....#|#.####."},     // o slash
    {u'\u00E6', kSmallTop, ".###.###.|....#...#|....#...#|.########|#...#....|#...#...#|.###.###."}, // ae
    {u'\u0153', kSmallTop, ".###.###.|#...#...#|#...#...#|#...#####|#...#....|#...#...#|.###.###."}, // oe
    {u'\u00F0', kCapitalTop, ".#.#..|..#...|.#.#..|....#.|.#####|#....#|#....#|#....#|.####."}, // eth
    {u'\u00FE', kCapitalTop, "#.....|#.....|#.###.|##...#|#....#|#....#|#....#|##...#|#.###.|#.....|#.....|#....."}, // thorn
    {u'\u0142', kCapitalTop, "..#.|..#.|..#.|..##|.##.|#.#.|..#.|..#.|..#."},            // l stroke
};

// A mark has no row of its own; layOutCharacter places it from the extent of the letter's ink.
// `code` is the combining character that decomposition yields, not a spacing accent.
struct Mark
{
    char16_t code;
    bool below;
    std::string_view rows;
};

// Combining marks, placed over (or under) the letter they follow.
constexpr Mark kMarks[] = {
    {u'\u0300', false, "#.|.#"},     // grave
    {u'\u0301', false, ".#|#."},     // acute
    {u'\u0302', false, ".#.|#.#"},   // circumflex
    {u'\u0303', false, ".#.#|#.#."}, // tilde
    {u'\u0304', false, "####"},      // macron
    {u'\u0306', false, "#..#|.##."}, // breve
    {u'\u0307', false, "#"},         // dot above
    {u'\u0308', false, "#.#"},       // diaeresis
    {u'\u030A', false, ".#.|#.#|.#."}, // ring above
    {u'\u030B', false, ".#.#|#.#."}, // double acute
    {u'\u030C', false, "#.#|.#."},   // caron
    {u'\u0326', true, ".#|#."},      // comma below
    {u'\u0327', true, ".#|##"},      // cedilla
    {u'\u0328', true, "#.|.#"},      // ogonek
};
// clang-format on

// The rows of a bitmap, split at '|'.
template<typename Visit>
void forEachRow(std::string_view rows, Visit &&visit)
{
    // An empty row still counts and is visited with an empty view: the colon's ".#||||.#" gives
    // five rows, with ink in the first and the last.
    int row = 0;
    for (size_t start = 0;; ++row) {
        const size_t end = rows.find('|', start);
        visit(row, rows.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
}

int widthOf(std::string_view rows)
{
    // Rows may differ in length, as the blank ones do, so the widest decides; trailing '.' columns
    // count too.
    int width = 0;
    forEachRow(rows, [&](int, std::string_view row) { width = std::max(width, int(row.size())); });
    return width;
}

const Glyph *glyphFor(char16_t code)
{
    const auto found = std::find_if(std::begin(kGlyphs), std::end(kGlyphs),
                                    [code](const Glyph &g) { return g.code == code; });
    return found == std::end(kGlyphs) ? nullptr : found;
}

const Mark *markFor(char16_t code)
{
    const auto found = std::find_if(std::begin(kMarks), std::end(kMarks),
                                    [code](const Mark &m) { return m.code == code; });
    return found == std::end(kMarks) ? nullptr : found;
}

// The ink of a letter: its columns and its first and last rows.
struct Extent
{
    // Bounds are inclusive, so the width is right - left + 1; the defaults describe an empty
    // extent.
    int left = 0;
    int right = -1;
    int top = 0;
    int bottom = -1;
};

Extent inkOf(const Glyph &glyph)
{
    // Starting from the far ends lets the first ink pixel set all four bounds. A glyph without
    // ink, such as the space, keeps these values, so the result has meaning only for a glyph with
    // ink.
    Extent extent{INT_MAX, -1, INT_MAX, -1};
    forEachRow(glyph.rows, [&](int row, std::string_view line) {
        for (int x = 0; x < int(line.size()); ++x) {
            if (line[size_t(x)] != '#')
                continue;
            extent.left = std::min(extent.left, x);
            extent.right = std::max(extent.right, x);
            extent.top = std::min(extent.top, glyph.top + row);
            extent.bottom = std::max(extent.bottom, glyph.top + row);
        }
    });
    return extent;
}

void plot(std::string_view rows, int x0, int y0, std::vector<QPoint> &ink)
{
    // Nothing is clipped here: rows outside the line are left for layOut to remove. Where a mark
    // falls on the letter, the shared pixels are added twice.
    forEachRow(rows, [&](int row, std::string_view line) {
        for (int x = 0; x < int(line.size()); ++x)
            if (line[size_t(x)] == '#')
                ink.emplace_back(x0 + x, y0 + row);
    });
}

// A letter with marks above it loses its own dot.
const Glyph *withoutDot(const Glyph *glyph)
{
    // The dotless forms start at row 5 instead of 3, so a mark takes the dot's place: the
    // diaeresis of 'ï' lands on row 3 rather than above the dot.
    if (glyph->code == u'i')
        return glyphFor(u'\u0131');
    if (glyph->code == u'j')
        return glyphFor(u'\u0237');
    return glyph;
}

// Lays out one character at `x`; false if the font cannot draw it.
bool layOutCharacter(QChar character, int &x, std::vector<QPoint> &ink)
{
    // Letters such as o slash have no canonical decomposition and must be found here as whole
    // glyphs. Each path that returns false leaves `x` and `ink` untouched, because the lookups
    // precede the first plot.
    if (const Glyph *glyph = glyphFor(character.unicode())) {
        plot(glyph->rows, x, glyph->top, ink);
        x += widthOf(glyph->rows) + 1;
        return true;
    }
    // An accented letter: its base letter and the marks over or under it.
    const QString parts = QString(character).normalized(QString::NormalizationForm_D);
    // A single unit has no base and mark to combine. A combining acute standing alone in the text,
    // or half of a surrogate pair, also ends here, so accented letters must arrive precomposed.
    if (parts.size() < 2)
        return false;
    const Glyph *base = glyphFor(parts.front().unicode());
    if (!base)
        return false;
    std::vector<const Mark *> marks;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const Mark *mark = markFor(parts.at(i).unicode());
        // An unknown mark refuses the character; dropping the mark would show a different letter.
        if (!mark)
            return false;
        marks.push_back(mark);
    }
    // One mark above is enough to remove the dot; with a mark only below, as in 'į', it stays.
    if (std::any_of(marks.begin(), marks.end(), [](const Mark *m) { return !m->below; }))
        base = withoutDot(base);
    const Extent letter = inkOf(*base);
    plot(base->rows, x, base->top, ink);
    // A mark wider than a narrow letter widens the character, so it never reaches the next one.
    int advance = widthOf(base->rows) + 1;
    // For 'î' the dotless i is 2 wide but the circumflex 3, so the advance becomes 4 instead of 3.
    for (const Mark *mark : marks)
        advance = std::max(advance, widthOf(mark->rows) + 1);
    // Marks above stack upwards from one row above the letter; marks below hang from the
    // baseline. Centred on the letter's ink, within the character's advance.
    int above = letter.top - 1;
    int below = kBaselineRow;
    for (const Mark *mark : marks) {
        int height = 0;
        forEachRow(mark->rows, [&](int row, std::string_view) { height = row + 1; });
        const int markWidth = widthOf(mark->rows);
        const int spare = letter.right - letter.left + 1 - markWidth;
        // Both branches halve downwards, so an odd spare column leaves the mark nearer the left;
        // plain division would round a negative value towards zero. For 'î' the ink is column 1
        // alone and the mark 3 wide: spare is -2, centred is 1 - 1 = 0, and the circumflex's tip
        // stands over the stem.
        const int centred = letter.left + (spare >= 0 ? spare / 2 : -((1 - spare) / 2));
        // The upper bound cannot be negative, as std::clamp needs, since advance is at least
        // markWidth + 1. For 'ĩ' the tilde is 4 wide and centred is -1; moving it to 0 keeps it
        // off the previous character.
        const int left = x + std::clamp(centred, 0, advance - 1 - markWidth);
        if (mark->below) {
            plot(mark->rows, left, below, ink);
            below += height;
        } else {
            above -= height;
            // For 'é' the letter starts at row 5, so the acute fills rows 2 and 3 and row 4 stays
            // blank. Capitals leave less room: the ring of 'Å' would start at row -1, so it is put
            // at row 0, touching the letter, instead of losing its top.
            plot(mark->rows, left, std::max(above, 0), ink);
            // Keeps a blank row before the next mark: in 'ǖ' the diaeresis is on row 3 and the
            // macron on row 1.
            above -= 1;
        }
    }
    x += advance;
    return true;
}

} // namespace

std::optional<Layout> layOut(QStringView text)
{
    // Empty text succeeds with width 0 and no ink. On failure the pixels gathered so far are
    // discarded with this layout.
    Layout layout;
    int x = 0;
    for (const QChar character : text) {
        if (!layOutCharacter(character, x, layout.ink))
            return std::nullopt;
    }
    // The pen's end position includes the blank column after the last character: "31" is two
    // digits of 6 + 1, so 14.
    layout.width = x;
    // Marks stacked beyond the line are cut off rather than drawn outside the text's cell.
    std::erase_if(layout.ink, [](const QPoint &p) { return p.y() < 0 || p.y() >= kHeight; });
    return layout;
}

} // namespace datefont
