#pragma once

#include "clock/date/datefont.h"

#include <QFont>
#include <QString>
#include <QStringList>

// Date text the date font cannot draw (other scripts), drawn by the font system into the date
// font's line: whatever font the system substitutes, and whatever its own line height, the text
// gets the same cell as the date font's text, and its glyphs are made small enough to fit it.
namespace orvanta::systemtext {

// `font` at the largest pixel size, from its own down, at which the glyphs of every one of
// `texts` are no taller than the date font's line.
QFont fitted(const QFont &font, const QStringList &texts);

// `text` in `font`, black on white without antialiasing, laid out in the date font's line: on
// the date font's baseline, moved up or down only as far as its glyphs need to stay in the line,
// and in a smaller size where they are taller than the line. It starts at the line's left and
// grows to the right, whatever the script's direction; no ink lies outside the line.
datefont::Layout layOut(const QString &text, const QFont &font);

} // namespace orvanta::systemtext
