#pragma once

#include <QPainterPath>
#include <QString>

namespace orvanta::artwork {

// Digits built from strokes, so dial printing never depends on installed fonts.
// Glyph box is 4 x 7 units; the path is meant to be stroked, not filled.
QPainterPath digitPath(QChar digit);

// A run of digits with its box centred on the origin, `height` units tall.
QPainterPath numberPath(const QString &digits, double height);

} // namespace orvanta::artwork
