/*
 * Turns a text into the pixels that draw it in a small bitmap font, and the width they take.
 * layOut walks the text from left to right with one running x position, and layOutCharacter adds
 * each character's points to a shared list and moves x on. A character comes straight from the
 * glyph table, perhaps by way of another letter of the same shape, or it is split into a base
 * letter and marks that are stacked around it. One character that cannot be drawn makes the whole
 * result empty. Points are collected without regard to the line's height and trimmed once at the
 * end. The tables are constants, so no state is kept between calls.
 */
#include "clock/date/datefont.h"

#include <QString>

#include <algorithm>
#include <climits>
#include <string_view>
#include <utility>

namespace orvanta::datefont {

namespace {

// Rows of the line: 3 is the top of the capitals and the ascenders, 5 the top of the small
// letters, 11 the last row above the baseline, 12 to 14 the descenders; 15 is the line's last.
constexpr int kCapitalTop = 3;
// A seven-row letter from here ends on row 5 + 7 - 1 = 11, as a nine-row capital does from row 3.
// Further rows are a descender: the ten rows of 'p' reach row 14.
constexpr int kSmallTop = 5;
// Follows kAscent, so a change there moves the marks under letters but not the glyphs, which are
// placed by their own top rows.
constexpr int kBaselineRow = kAscent;

// The rows of one glyph may differ in length and may be empty: a missing column is simply no ink,
// while an empty row still counts towards the height. The ':' uses this, with ink on rows 6 and 10
// and three empty rows between them.
struct Glyph
{
    // A single UTF-16 unit, so characters that need a surrogate pair cannot have an entry.
    // glyphFor takes the first match, so a second entry with the same code would have no effect.
    char16_t code;
    // Counted from the top of the line. It has to agree with the number of rows for the letter to
    // stand on the baseline: 't' has eight rows from row 4 and so ends on row 11.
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

    // Cyrillic letters not shaped as a Latin one (those are in kSameShape).
    {u'\u0411', kCapitalTop, "######|#.....|#.....|#.....|#####.|#....#|#....#|#....#|#####."},     // BE
    {u'\u0413', kCapitalTop, "######|#.....|#.....|#.....|#.....|#.....|#.....|#.....|#....."},     // GHE
    {u'\u0490', 1, ".....#|.....#|######|#.....|#.....|#.....|#.....|#.....|#.....|#.....|#....."}, // GHE with upturn
    {u'\u0414', kCapitalTop, "..#####|..#...#|..#...#|..#...#|..#...#|.#....#|.#....#|.#....#|#######|#.....#|#.....#"}, // DE
    {u'\u0404', kCapitalTop, "..####.|.#....#|#......|#......|#####..|#......|#......|.#....#|..####."}, // Ukrainian IE
    {u'\u0416', kCapitalTop, "#...#...#|.#..#..#.|..#.#.#..|..#.#.#..|...###...|..#.#.#..|..#.#.#..|.#..#..#.|#...#...#"}, // ZHE
    {u'\u0417', kCapitalTop, ".####.|#....#|.....#|.....#|..###.|.....#|.....#|#....#|.####."},     // ZE
    {u'\u0418', kCapitalTop, "#.....#|#....##|#...#.#|#...#.#|#..#..#|#.#...#|#.#...#|##....#|#.....#"}, // I
    {u'\u041B', kCapitalTop, "..####|..#..#|..#..#|..#..#|..#..#|..#..#|.#...#|.#...#|#....#"},     // EL
    {u'\u041F', kCapitalTop, "#######|#.....#|#.....#|#.....#|#.....#|#.....#|#.....#|#.....#|#.....#"}, // PE
    {u'\u0423', kCapitalTop, "#.....#|#.....#|.#...#.|.#...#.|..#.#..|..#.#..|...#...|..#....|##....."}, // U
    {u'\u0424', kCapitalTop, "...#...|.#####.|#..#..#|#..#..#|#..#..#|#..#..#|.#####.|...#...|...#..."}, // EF
    {u'\u0426', kCapitalTop, "#....#.|#....#.|#....#.|#....#.|#....#.|#....#.|#....#.|#....#.|#######|......#|......#"}, // TSE
    {u'\u0427', kCapitalTop, "#....#|#....#|#....#|#....#|#...##|.###.#|.....#|.....#|.....#"},     // CHE
    {u'\u04B6', kCapitalTop, "#....#.|#....#.|#....#.|#....#.|#...##.|.###.#.|.....#.|.....#.|.....##|......#|......#"}, // CHE with descender
    {u'\u04B8', kCapitalTop, "#....#|#....#|#..#.#|#..#.#|#..###|.###.#|...#.#|.....#|.....#"},     // CHE with vertical stroke
    {u'\u0428', kCapitalTop, "#...#...#|#...#...#|#...#...#|#...#...#|#...#...#|#...#...#|#...#...#|#...#...#|#########"}, // SHA
    {u'\u0429', kCapitalTop, "#...#...#.|#...#...#.|#...#...#.|#...#...#.|#...#...#.|#...#...#.|#...#...#.|#...#...#.|##########|.........#|.........#"}, // SHCHA
    {u'\u042A', kCapitalTop, "##.....|.#.....|.#.....|.#.....|.#####.|.#....#|.#....#|.#....#|.#####."}, // HARD SIGN
    {u'\u042B', kCapitalTop, "#......#|#......#|#......#|#......#|#####..#|#....#.#|#....#.#|#....#.#|#####..#"}, // YERU
    {u'\u042C', kCapitalTop, "#.....|#.....|#.....|#.....|#####.|#....#|#....#|#....#|#####."},     // SOFT SIGN
    {u'\u042D', kCapitalTop, ".####.|#....#|.....#|.....#|..####|.....#|.....#|#....#|.####."},     // E
    {u'\u042E', kCapitalTop, "#...###.|#..#...#|#..#...#|#..#...#|####...#|#..#...#|#..#...#|#..#...#|#...###."}, // YU
    {u'\u042F', kCapitalTop, ".#####|#....#|#....#|#....#|.#####|...#.#|..#..#|.#...#|#....#"},     // YA
    {u'\u04D8', kCapitalTop, ".####.|#....#|.....#|.....#|######|#....#|#....#|#....#|.####."},     // SCHWA

    {u'\u0431', kCapitalTop, ".#####|#.....|#.###.|##...#|#....#|#....#|#....#|#....#|.####."},     // be
    {u'\u0432', kSmallTop, "#####.|#....#|#....#|#####.|#....#|#....#|#####."},                    // ve
    {u'\u0433', kSmallTop, "#####|#....|#....|#....|#....|#....|#...."},                            // ghe
    {u'\u0491', kCapitalTop, "....#|....#|#####|#....|#....|#....|#....|#....|#...."},              // ghe with upturn
    {u'\u0434', kSmallTop, "..####.|..#..#.|..#..#.|.#...#.|.#...#.|.#...#.|#######|#.....#|#.....#"}, // de
    {u'\u0454', kSmallTop, ".####.|#....#|#.....|####..|#.....|#....#|.####."},                    // Ukrainian ie
    {u'\u0436', kSmallTop, "#..#..#|#..#..#|.#.#.#.|..###..|.#.#.#.|#..#..#|#..#..#"},             // zhe
    {u'\u0497', kSmallTop, "#..#..#.|#..#..#.|.#.#.#..|..###...|.#.#.#..|#..#..#.|#..#..##|.......#|.......#"}, // zhe with descender
    {u'\u0437', kSmallTop, ".####.|#....#|.....#|..###.|.....#|#....#|.####."},                    // ze
    {u'\u0438', kSmallTop, "#....#|#....#|#...##|#..#.#|#.#..#|##...#|#....#"},                    // i
    {u'\u043A', kSmallTop, "#...#|#..#.|#.#..|##...|#.#..|#..#.|#...#"},                            // ka
    {u'\u043B', kSmallTop, "..####|..#..#|..#..#|..#..#|.#...#|.#...#|#....#"},                    // el
    {u'\u043C', kSmallTop, "#.....#|##...##|#.#.#.#|#..#..#|#.....#|#.....#|#.....#"},             // em
    {u'\u043D', kSmallTop, "#....#|#....#|#....#|######|#....#|#....#|#....#"},                    // en
    {u'\u043F', kSmallTop, "######|#....#|#....#|#....#|#....#|#....#|#....#"},                    // pe
    {u'\u0442', kSmallTop, "#####|..#..|..#..|..#..|..#..|..#..|..#.."},                            // te
    {u'\u04AF', kSmallTop, "#...#|#...#|.#.#.|.#.#.|..#..|..#..|..#..|..#..|..#..|..#.."},         // straight u
    {u'\u0444', kCapitalTop, "...#...|...#...|.#####.|#..#..#|#..#..#|#..#..#|#..#..#|#..#..#|.#####.|...#...|...#...|...#..."}, // ef
    {u'\u0446', kSmallTop, "#....#.|#....#.|#....#.|#....#.|#....#.|#....#.|#######|......#|......#"}, // tse
    {u'\u0447', kSmallTop, "#....#|#....#|#....#|#...##|.###.#|.....#|.....#"},                    // che
    {u'\u04B7', kSmallTop, "#....#.|#....#.|#....#.|#...##.|.###.#.|.....#.|.....##|......#|......#"}, // che with descender
    {u'\u04B9', kSmallTop, "#....#|#....#|#..#.#|#..###|.###.#|...#.#|.....#"},                    // che with vertical stroke
    {u'\u0448', kSmallTop, "#...#...#|#...#...#|#...#...#|#...#...#|#...#...#|#...#...#|#########"}, // sha
    {u'\u0449', kSmallTop, "#...#...#.|#...#...#.|#...#...#.|#...#...#.|#...#...#.|#...#...#.|##########|.........#|.........#"}, // shcha
    {u'\u044A', kSmallTop, "##....|.#....|.#....|.####.|.#...#|.#...#|.####."},                    // hard sign
    {u'\u044B', kSmallTop, "#.....#|#.....#|#.....#|####..#|#...#.#|#...#.#|####..#"},             // yeru
    {u'\u044C', kSmallTop, "#....|#....|#....|####.|#...#|#...#|####."},                            // soft sign
    {u'\u044D', kSmallTop, ".####.|#....#|.....#|..####|.....#|#....#|.####."},                    // e
    {u'\u044E', kSmallTop, "#..###.|#.#...#|#.#...#|###...#|#.#...#|#.#...#|#..###."},             // yu
    {u'\u044F', kSmallTop, ".#####|#....#|#....#|.#####|...#.#|..#..#|.#...#"},                    // ya
    {u'\u04D9', kSmallTop, ".####.|.....#|.....#|######|#....#|#....#|.####."},                    // schwa

    // Greek letters not shaped as a Latin or Cyrillic one.
    {u'\u0394', kCapitalTop, "...#...|...#...|..#.#..|..#.#..|.#...#.|.#...#.|#.....#|#.....#|#######"}, // DELTA
    {u'\u0398', kCapitalTop, "..####..|.#....#.|#......#|#......#|#.####.#|#......#|#......#|.#....#.|..####.."}, // THETA
    {u'\u039B', kCapitalTop, "...#...|...#...|..#.#..|..#.#..|.#...#.|.#...#.|.#...#.|#.....#|#.....#"}, // LAMDA
    {u'\u039E', kCapitalTop, "######|......|......|......|.####.|......|......|......|######"},     // XI
    {u'\u03A3', kCapitalTop, "######|#.....|.#....|..#...|...#..|..#...|.#....|#.....|######"},     // SIGMA
    {u'\u03A8', kCapitalTop, "#..#..#|#..#..#|#..#..#|#..#..#|.#.#.#.|..###..|...#...|...#...|...#..."}, // PSI
    {u'\u03A9', kCapitalTop, "..####..|.#....#.|#......#|#......#|#......#|#......#|.#....#.|..#..#..|###..###"}, // OMEGA

    {u'\u03B1', kSmallTop, ".###.#|#...##|#....#|#....#|#....#|#...##|.###.#"},                    // alpha
    {u'\u03B2', kCapitalTop, ".####.|#....#|#....#|#.###.|#....#|#....#|#....#|#....#|#####.|#.....|#.....|#....."}, // beta
    {u'\u03B4', kCapitalTop, "..###.|.#....|..#...|.####.|#....#|#....#|#....#|#....#|.####."},     // delta
    {u'\u03B5', kSmallTop, ".####|#....|#....|.###.|#....|#....|.####"},                            // epsilon
    {u'\u03B6', kCapitalTop, "#####|...#.|..#..|.#...|#....|#....|#....|#....|.###.|....#|...#."},  // zeta
    {u'\u03B7', kSmallTop, "#.###.|##...#|#....#|#....#|#....#|#....#|#....#|.....#|.....#|.....#"}, // eta
    {u'\u03B8', kCapitalTop, ".####.|#....#|#....#|#....#|######|#....#|#....#|#....#|.####."},     // theta
    {u'\u03B9', kSmallTop, "#..|#..|#..|#..|#..|#..|.##"},                                          // iota
    {u'\u03BB', kCapitalTop, "#.....|.#....|.#....|..#...|..#...|.#.#..|.#.#..|#...#.|#....#"},     // lamda
    {u'\u03BC', kSmallTop, "#....#|#....#|#....#|#....#|#....#|##..##|#.##.#|#.....|#.....|#....."}, // mu
    {u'\u03BE', kCapitalTop, "#####|#....|.###.|#....|#....|#....|#....|.####|....#|....#|...#."},  // xi
    {u'\u03C0', kSmallTop, "#######|.#...#.|.#...#.|.#...#.|.#...#.|.#...#.|.#...#."},             // pi
    {u'\u03C1', kSmallTop, ".####.|#....#|#....#|#....#|#....#|##...#|#.###.|#.....|#.....|#....."}, // rho
    {u'\u03C2', kSmallTop, ".####|#....|#....|#....|.###.|....#|....#|..##."},                      // final sigma
    {u'\u03C3', kSmallTop, ".######|#...#..|#....#.|#....#.|#....#.|#....#.|.####.."},             // sigma
    {u'\u03C4', kSmallTop, "#####|..#..|..#..|..#..|..#..|..#..|...##"},                            // tau
    {u'\u03C5', kSmallTop, "#....#|#....#|#....#|#....#|#....#|#....#|.####."},                    // upsilon
    {u'\u03C6', kSmallTop, ".#.###.|#..#..#|#..#..#|#..#..#|#..#..#|.#.#.#.|..###..|...#...|...#...|...#..."}, // phi
    {u'\u03C7', kSmallTop, "#...#|#...#|.#.#.|.#.#.|..#..|..#..|.#.#.|.#.#.|#...#|#...#"},         // chi
    {u'\u03C8', kCapitalTop, "...#...|...#...|#..#..#|#..#..#|#..#..#|#..#..#|#..#..#|.#.#.#.|..###..|...#...|...#...|...#..."}, // psi
    {u'\u03C9', kSmallTop, ".#.....#.|#.......#|#...#...#|#...#...#|#...#...#|#...#...#|.###.###."}, // omega
};

// Letters of other alphabets drawn with another letter's glyph.
constexpr std::pair<char16_t, char16_t> kSameShape[] = {
    // Cyrillic.
    {u'\u0405', u'S'}, {u'\u0406', u'I'}, {u'\u0408', u'J'}, {u'\u0410', u'A'}, {u'\u0412', u'B'},
    {u'\u0415', u'E'}, {u'\u041A', u'K'}, {u'\u041C', u'M'}, {u'\u041D', u'H'}, {u'\u041E', u'O'},
    {u'\u0420', u'P'}, {u'\u0421', u'C'}, {u'\u0422', u'T'}, {u'\u0425', u'X'}, {u'\u04AE', u'Y'},
    {u'\u04BA', u'h'}, {u'\u04C0', u'I'}, {u'\u0430', u'a'}, {u'\u0435', u'e'}, {u'\u043E', u'o'},
    {u'\u0440', u'p'}, {u'\u0441', u'c'}, {u'\u0443', u'y'}, {u'\u0445', u'x'}, {u'\u0455', u's'},
    {u'\u0456', u'i'}, {u'\u0458', u'j'}, {u'\u04BB', u'h'}, {u'\u04CF', u'l'}, {u'\u04D5', u'\u00E6'},
    // Greek.
    {u'\u0391', u'A'}, {u'\u0392', u'B'}, {u'\u0393', u'\u0413'}, {u'\u0395', u'E'}, {u'\u0396', u'Z'},
    {u'\u0397', u'H'}, {u'\u0399', u'I'}, {u'\u039A', u'K'}, {u'\u039C', u'M'}, {u'\u039D', u'N'},
    {u'\u039F', u'O'}, {u'\u03A0', u'\u041F'}, {u'\u03A1', u'P'}, {u'\u03A4', u'T'}, {u'\u03A5', u'Y'},
    {u'\u03A6', u'\u0424'}, {u'\u03A7', u'X'}, {u'\u03B3', u'\u04AF'}, {u'\u03BA', u'\u043A'},
    {u'\u03BD', u'v'}, {u'\u03BF', u'o'},
};

// Unlike a glyph, a mark has no row of its own, because layOutCharacter works out its place from
// the letter and from the marks already placed.
struct Mark
{
    // The combining character as canonical decomposition yields it, not the free-standing accent
    // of the same look.
    char16_t code;
    // Chooses which of the two stacks the mark joins, and also whether an i or j keeps its dot:
    // only a mark with false here takes the dot away.
    bool below;
    // Same format as the rows of a glyph. The width counts blank columns too, and it is this width
    // that gets centred over the letter.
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
    // Rows are numbered from 0 and empty ones are visited too, since callers turn the number into
    // a vertical position. For ".#||||.#" the visits are rows 0 to 4, with 1 to 3 empty.
    int row = 0;
    for (size_t start = 0;; ++row) {
        const size_t end = rows.find('|', start);
        // The visit comes before the test for the end, because the last row has no '|' after it
        // and would otherwise be lost. For the same reason an empty string still gives one visit,
        // with an empty row.
        visit(row, rows.substr(start, end == std::string_view::npos ? std::string_view::npos
                                                                    : end - start));
        if (end == std::string_view::npos)
            break;
        // Steps over the separator, or the next search would find the same one again. After a
        // trailing '|' this equals the string's size, which substr accepts, giving a last empty
        // row.
        start = end + 1;
    }
}

// The longest row counts, blank columns included, so dots at the edge of a bitmap are part of the
// letter spacing. The space character relies on this: its "..." has no ink but is 3 wide.
int widthOf(std::string_view rows)
{
    int width = 0;
    forEachRow(rows, [&](int, std::string_view row) { width = std::max(width, int(row.size())); });
    return width;
}

// Finds the bitmap for a code, or null if the font has none. The result points into the constant
// table, so nobody owns or frees it, and callers must test it before use.
const Glyph *glyphFor(char16_t code)
{
    // The shared shapes are tried first and followed for one step only, so the second code of each
    // pair must itself be in kGlyphs. Cyrillic U+0410, for example, becomes 'A', and Greek U+0393
    // becomes U+0413, which has its own bitmap.
    const auto same = std::find_if(std::begin(kSameShape), std::end(kSameShape),
                                   [code](const auto &pair) { return pair.first == code; });
    if (same != std::end(kSameShape))
        code = same->second;
    // This lambda copies the code as it stands now, so it must come after the replacement above.
    const auto found = std::find_if(std::begin(kGlyphs), std::end(kGlyphs),
                                    [code](const Glyph &g) { return g.code == code; });
    return found == std::end(kGlyphs) ? nullptr : found;
}

// Null means a mark the font lacks, and layOutCharacter then refuses the whole character rather
// than drawing it without the mark. U+1EA1, an a with a dot below, is refused this way, as U+0323
// is not in the table.
const Mark *markFor(char16_t code)
{
    const auto found = std::find_if(std::begin(kMarks), std::end(kMarks),
                                    [code](const Mark &m) { return m.code == code; });
    return found == std::end(kMarks) ? nullptr : found;
}

// The ink of a letter: its columns and its first and last rows.
struct Extent
{
    // Columns count from the glyph's left edge and both ends are inclusive, so the inked width is
    // right - left + 1. The defaults make that 0.
    int left = 0;
    int right = -1;
    // Rows are those of the line, not of the bitmap, so they can be used directly to place marks.
    int top = 0;
    int bottom = -1;
};

// Measures where the ink really is, which differs from the bitmap's size when it has blank edges.
// The dotless i is 2 columns wide but inked in column 1 only, on rows 5 to 11. It expects a glyph
// with some ink: without any, the starting values come back unchanged and are no use for placing a
// mark.
Extent inkOf(const Glyph &glyph)
{
    // Starting from the far ends lets the first inked pixel replace all four values through min
    // and max, with no special case for it.
    Extent extent{INT_MAX, -1, INT_MAX, -1};
    forEachRow(glyph.rows, [&](int row, std::string_view line) {
        for (int x = 0; x < int(line.size()); ++x) {
            if (line[size_t(x)] != '#')
                continue;
            extent.left = std::min(extent.left, x);
            extent.right = std::max(extent.right, x);
            // Adding the glyph's top turns a bitmap row into a row of the line.
            extent.top = std::min(extent.top, glyph.top + row);
            extent.bottom = std::max(extent.bottom, glyph.top + row);
        }
    });
    return extent;
}

// Appends a point for each '#', with the bitmap's upper left corner at (x0, y0). It checks neither
// the line's limits, which layOut applies at the end, nor whether a point is already in the list.
void plot(std::string_view rows, int x0, int y0, std::vector<QPoint> &ink)
{
    forEachRow(rows, [&](int row, std::string_view line) {
        for (int x = 0; x < int(line.size()); ++x)
            if (line[size_t(x)] == '#')
                ink.emplace_back(x0 + x, y0 + row);
    });
}

// A letter with marks above it loses its own dot.
const Glyph *withoutDot(const Glyph *glyph)
{
    // The glyph's code is tested, not the character's, so letters that borrow the shape of i are
    // covered too. Cyrillic U+0457 splits into U+0456 and a diaeresis, U+0456 is drawn as 'i', and
    // it loses its dot here just as the Latin letter does.
    if (glyph->code == u'i')
        return glyphFor(u'\u0131');
    if (glyph->code == u'j')
        return glyphFor(u'\u0237');
    return glyph;
}

// Lays out one character at `x`; false if the font cannot draw it.
bool layOutCharacter(QChar character, int &x, std::vector<QPoint> &ink)
{
    // A glyph of its own is preferred to a decomposition. Letters such as the slashed o have no
    // canonical decomposition, so this lookup is their only way to be drawn.
    if (const Glyph *glyph = glyphFor(character.unicode())) {
        plot(glyph->rows, x, glyph->top, ink);
        // The extra column is the gap before the next character: 'A' is 7 wide and moves x by 8.
        x += widthOf(glyph->rows) + 1;
        return true;
    }
    // An accented letter: its base letter and the marks over or under it.
    const QString parts = QString(character).normalized(QString::NormalizationForm_D);
    // A single unit means there was nothing to split off, and the direct lookup has already
    // failed, so the character is refused.
    if (parts.size() < 2)
        return false;
    // The base goes through the shared shapes as well: U+0401 splits into Cyrillic U+0415 and a
    // diaeresis, and its base is drawn with the bitmap of 'E'.
    const Glyph *base = glyphFor(parts.front().unicode());
    if (!base)
        return false;
    // All marks are looked up before anything is plotted, so a refused character leaves both x and
    // the ink as they were.
    std::vector<const Mark *> marks;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const Mark *mark = markFor(parts.at(i).unicode());
        if (!mark)
            return false;
        marks.push_back(mark);
    }
    // This must come before the ink is measured. The dotless i starts on row 5 instead of row 3,
    // and that lets an acute sit on rows 2 and 3 where the dot would have been.
    if (std::any_of(marks.begin(), marks.end(), [](const Mark *m) { return !m->below; }))
        base = withoutDot(base);
    // Measured on the base actually drawn, after any change to the dotless form, as both the
    // height and the centring of the marks depend on it.
    const Extent letter = inkOf(*base);
    plot(base->rows, x, base->top, ink);
    // A mark wider than a narrow letter widens the character, so it never reaches the next one.
    int advance = widthOf(base->rows) + 1;
    // Over a dotless i, which alone would advance by 3, a circumflex 3 wide raises the advance to
    // 4. The letter stays in its own columns and the room is added on the right.
    for (const Mark *mark : marks)
        advance = std::max(advance, widthOf(mark->rows) + 1);
    // Marks above stack upwards from one row above the letter; marks below hang from the
    // baseline. Centred on the letter's ink, within the character's advance.
    int above = letter.top - 1;
    // The same starting row for every base letter, whether or not it has a descender there.
    int below = kBaselineRow;
    // Marks are taken in the order of the decomposition, so the first one on each side ends up
    // nearest the letter.
    for (const Mark *mark : marks) {
        // Rows are visited in order, so the last visit leaves the number of rows here.
        int height = 0;
        forEachRow(mark->rows, [&](int row, std::string_view) { height = row + 1; });
        const int markWidth = widthOf(mark->rows);
        // Columns of ink left over beside the mark; negative when the mark is wider than the
        // letter's ink.
        const int spare = letter.right - letter.left + 1 - markWidth;
        // Odd remainders go to the left in both cases. An acute 2 wide over ink 6 wide has 4 to
        // spare and starts 2 columns in. A circumflex 3 wide over the single column of a dotless i
        // has -2, which gives -(3 / 2) = -1, so it starts at 1 - 1 = 0.
        const int centred = letter.left + (spare >= 0 ? spare / 2 : -((1 - spare) / 2));
        // Keeps the mark off the character before it and out of the blank column at the end. A
        // breve 4 wide over a dotless i centres at -1 and is moved to 0. The upper limit cannot be
        // negative, because the advance was made at least one more than the width of each mark.
        const int left = x + std::clamp(centred, 0, advance - 1 - markWidth);
        if (mark->below) {
            plot(mark->rows, left, below, ink);
            // The next mark below follows directly, without the blank row that is left between
            // marks above.
            below += height;
        } else {
            // Bitmaps are drawn downwards, so the height is taken off first to find the mark's top
            // row. Over a small letter this starts from 4: a mark two rows high takes rows 2 and
            // 3, and row 4 stays blank.
            above -= height;
            // A mark that would start above the line is drawn from row 0 instead, giving up its
            // gap. For U+1EBF, an e with circumflex and acute, the circumflex takes rows 2 and 3,
            // the acute would start at -1, and it is drawn on rows 0 and 1.
            plot(mark->rows, left, std::max(above, 0), ink);
            // Leaves one blank row between this mark and the next one above it.
            above -= 1;
        }
    }
    // Moved only now, since the base and all its marks are placed relative to the character's
    // starting x.
    x += advance;
    return true;
}

} // namespace

// Gives points with x from 0 at the text's left edge and y from 0 at the top of the line. An empty
// text is a valid layout with no ink and a width of 0, which is not the same as the empty result
// for a text that cannot be drawn.
std::optional<Layout> layOut(QStringView text)
{
    Layout layout;
    int x = 0;
    // Each UTF-16 unit is laid out by itself, so accented letters have to arrive as single
    // characters. U+00E9 is drawn, but an 'e' followed by a separate U+0301 is not, because a mark
    // alone has no glyph.
    for (const QChar character : text) {
        // The first failure drops everything laid out so far, so a caller does not get a text with
        // letters left out.
        if (!layOutCharacter(character, x, layout.ink))
            return std::nullopt;
    }
    // This includes the blank column after the last character: "12" is 7 + 7 = 14 wide, though its
    // ink ends in column 12.
    layout.width = x;
    // Marks stacked beyond the line are cut off rather than drawn outside the text's cell.
    std::erase_if(layout.ink, [](const QPoint &p) { return p.y() < 0 || p.y() >= kHeight; });
    return layout;
}

} // namespace orvanta::datefont
