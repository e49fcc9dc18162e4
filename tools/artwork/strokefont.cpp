/*
 * Builds digits as stroke paths and strings them into centred numbers. numberPath asks digitPath
 * for each character, sets the glyphs side by side, then centres and scales the whole run in one
 * transform. Within a glyph y grows downwards, with 0 at the top.
 */
#include "tools/artwork/strokefont.h"

#include <QTransform>

namespace orvanta::artwork {

namespace {

constexpr double GlyphWidth = 4.0;
constexpr double GlyphHeight = 7.0;
// Leaves a gap of 1.3 units between neighbouring 4-unit boxes.
constexpr double Advance = 5.3;

QPainterPath six()
{
    QPainterPath p;
    p.moveTo(3.5, 0.6);
    p.cubicTo(1.6, -0.6, 0.0, 1.0, 0.0, 4.3);
    p.cubicTo(0.0, 7.8, 4.0, 7.8, 4.0, 4.8);
    p.cubicTo(4.0, 2.2, 0.3, 2.3, 0.05, 4.3);
    return p;
}

} // namespace

// A character other than 0 to 9 gives an empty path, and numberPath still leaves its space.
QPainterPath digitPath(QChar digit)
{
    QPainterPath p;
    switch (digit.unicode()) {
    case '0':
        p.addEllipse(QRectF(0, 0, GlyphWidth, GlyphHeight));
        break;
    case '1':
        p.moveTo(0.9, 1.3);
        p.lineTo(2.5, 0);
        p.lineTo(2.5, 7);
        break;
    case '2':
        p.moveTo(0.2, 1.5);
        p.cubicTo(0.6, -0.4, 3.8, -0.4, 3.8, 1.9);
        p.cubicTo(3.8, 3.5, 0.6, 4.9, 0.0, 7.0);
        p.lineTo(4.0, 7.0);
        break;
    case '3':
        p.moveTo(0.2, 1.1);
        p.cubicTo(0.9, -0.4, 3.7, -0.3, 3.6, 1.8);
        p.cubicTo(3.5, 3.1, 2.3, 3.3, 1.4, 3.3);
        p.cubicTo(3.2, 3.3, 4.0, 4.2, 4.0, 5.1);
        p.cubicTo(4.0, 7.6, 0.7, 7.6, 0.0, 5.9);
        break;
    case '4':
        p.moveTo(3.0, 7.0);
        p.lineTo(3.0, 0.0);
        p.lineTo(0.0, 5.0);
        p.lineTo(4.0, 5.0);
        break;
    case '5':
        p.moveTo(3.8, 0.0);
        p.lineTo(0.6, 0.0);
        p.lineTo(0.3, 3.2);
        p.cubicTo(1.2, 2.4, 4.0, 2.4, 4.0, 4.9);
        p.cubicTo(4.0, 7.6, 0.6, 7.6, 0.0, 6.0);
        break;
    case '6':
        p = six();
        break;
    case '7':
        p.moveTo(0.0, 0.0);
        p.lineTo(4.0, 0.0);
        p.lineTo(1.4, 7.0);
        break;
    case '8':
        p.addEllipse(QRectF(0.35, 0.0, 3.3, 3.3));
        p.addEllipse(QRectF(0.0, 3.3, 4.0, 3.7));
        break;
    case '9':
        // A six turned half a turn.
        p = QTransform(-1, 0, 0, -1, GlyphWidth, GlyphHeight).map(six());
        break;
    default:
        break;
    }
    return p;
}

QPainterPath numberPath(const QString &digits, double height)
{
    QPainterPath run;
    for (int i = 0; i < digits.size(); ++i)
        run.addPath(digitPath(digits.at(i)).translated(i * Advance, 0));
    const double width = double(digits.size() - 1) * Advance + GlyphWidth;
    const double scale = height / GlyphHeight;
    // Calls on a QTransform act on points in reverse order, so the run is centred in glyph units
    // before it is scaled. For 500 at height 6, width is 2 * 5.3 + 4 = 14.6 and scale is 6 / 7,
    // which makes the number about 12.5 wide.
    QTransform t;
    t.scale(scale, scale);
    t.translate(-width / 2, -GlyphHeight / 2);
    return t.map(run);
}

} // namespace orvanta::artwork
