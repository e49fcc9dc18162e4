#pragma once

#include <QByteArray>
#include <QImage>

class QPainter;

namespace orvanta::artwork::icon {

// Paints the icon into a size x size square from the painter's origin. Pure
// vector drawing, so the same call serves every raster size or an SVG device.
void paint(QPainter &p, double size);

// Antialiased at 8x, then reduced to an opaque 16-colour palette: the window icon.
QImage render(int size);

// Antialiased at 8x in full colour: the desktop's icon theme, where the larger sizes would band
// in 16 colours.
QImage renderFullColour(int size);

// The same drawing as an SVG document on a Grid x Grid view box, for the theme's scalable size.
QByteArray renderSvg();

} // namespace orvanta::artwork::icon
