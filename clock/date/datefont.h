#pragma once

#include <QPoint>
#include <QStringView>

#include <optional>
#include <vector>

// The date windows' own bitmap font: digits, the Latin, Cyrillic and Greek letters and the
// accented letters made of them, 9 pixels to the capitals as the picture's small type. The clock
// draws the date with it so that it never has to load the font system, which would hold a few
// megabytes all day for a few characters a day. Text it cannot draw is drawn with a system font
// instead, in the same line.
namespace orvanta::datefont {

// Pixels above the baseline, below it, and the height of a line: the picture's text line, 13
// pixels from the top of the capitals to the bottom of the line under 3 of leading for the marks
// over capitals. It fills the date windows from the date's row to their bottom frame.
inline constexpr int kAscent = 12;
inline constexpr int kDescent = 4;
inline constexpr int kHeight = kAscent + kDescent;

struct Layout
{
    // Pixels from the start of the text to the end of its last character's advance.
    int width = 0;
    // The black pixels: x from the start of the text, y from the top of the line.
    std::vector<QPoint> ink;
};

// `text` laid out in the font, or nothing when a character of it has no glyph here.
std::optional<Layout> layOut(QStringView text);

} // namespace orvanta::datefont
