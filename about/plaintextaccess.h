#pragma once

#include <QAccessible>
#include <QString>

#include <utility>

namespace orvanta {

// Lets screen readers read every plain text box of the program (the about boxes' memo) through an
// interface of ours, installed before the first box is made: Qt keeps the interface an object
// first got. Qt 6.4's own moves a text cursor to every offset it is asked about: a reader asking
// about the end of the text, as Orca does at a caret there, gets a warning on the program's
// output, and past the end the first character; and its search for the word or sentence at an
// offset never ends when no break follows before the end of the text. Here an offset is clamped
// to the text, and the end is a place of its own.
void installPlainTextAccess();

// The unit of `text` (a character, word, sentence or line, its line break included) at `offset`,
// as [start, end); at the end of the text, an empty unit there, or the last line.
std::pair<int, int> unitAt(const QString &text, int offset, QAccessible::TextBoundaryType type);

} // namespace orvanta
