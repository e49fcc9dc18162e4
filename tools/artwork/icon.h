#pragma once

#include <QImage>

class QPainter;

namespace artwork::icon {

// Paints the icon into a size x size square from the painter's origin. Pure
// vector drawing, so the same call serves every raster size or an SVG device.
void paint(QPainter &p, double size);

// Antialiased at 8x, then reduced to an opaque 16-colour palette.
QImage render(int size);

} // namespace artwork::icon
