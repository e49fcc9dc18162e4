#pragma once

#include <QImage>

class QPainter;

namespace orvanta::artwork::emblem {

inline constexpr int Width = 35;
inline constexpr int Height = 43;

// Paints the product emblem into a Width x Height box, in emblem pixels.
void paint(QPainter &p);

// The finished 256-colour emblem.
QImage render();

} // namespace orvanta::artwork::emblem
