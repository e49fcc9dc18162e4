/*
 * Draws one wristwatch picture on a fixed grid and delivers it as a full-colour image, a 16-colour
 * image or SVG text. All three go through paint(), so a change there shows in each of them. The
 * raster versions share renderFullColour(), and render() only adds the palette reduction.
 * renderSvg() records the same painter calls through Qt's SVG generator and then edits the text it
 * produced.
 */
#include "tools/artwork/icon.h"

#include "tools/artwork/palette.h"
#include "tools/artwork/raster.h"

#include <QBuffer>
#include <QConicalGradient>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRegularExpression>
#include <QSvgGenerator>

#include <cmath>

namespace orvanta::artwork::icon {

namespace {

constexpr double Pi = 3.14159265358979323846;
// Drawn on a 32-unit grid and scaled to the size asked for.
constexpr double Grid = 32;
const QPointF Centre(15, 16);

// Returns grid units, so the result is right only while paint()'s scale is in force. Angles run
// clockwise from straight up, and a negative radius points the other way.
QPointF polar(double radius, double clockDegrees)
{
    const double a = clockDegrees * Pi / 180;
    return Centre + QPointF(radius * std::sin(a), -radius * std::cos(a));
}

QColor steel(int v)
{
    return QColor(v - 2, v, v + 4);
}

// Draws from 1.2 behind the centre out to length. The stripe covers part of that line at 0.4 of
// its width: for length 8.4 and width 1.25 it runs from 2.94 to 7.8 and is 0.5 wide. The pen stays
// changed on return.
void hand(QPainter &p, double clockDegrees, double length, double width, bool stripe)
{
    p.setPen(QPen(QColor(12, 12, 14), width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(polar(-1.2, clockDegrees), polar(length, clockDegrees));
    if (stripe) {
        p.setPen(QPen(QColor(246, 200, 40), width * 0.4, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(polar(length * 0.35, clockDegrees), polar(length - 0.6, clockDegrees));
    }
}

} // namespace

void paint(QPainter &p, double size)
{
    p.save();
    // Everything below is in grid units; a size of 64 doubles them. The matching restore() at the
    // end gives the caller back its transform, pen and brush.
    p.scale(size / Grid, size / Grid);

    QLinearGradient ground(0, 0, 10, Grid);
    ground.setColorAt(0, QColor(72, 70, 68));
    ground.setColorAt(1, QColor(30, 29, 30));
    p.fillRect(QRectF(0, 0, Grid, Grid), ground);

    // Strap ends, leaving the picture top and bottom.
    QLinearGradient leather(10.2, 0, 20.4, 0);
    leather.setColorAt(0, QColor(60, 34, 20));
    leather.setColorAt(0.2, QColor(118, 72, 42));
    leather.setColorAt(1, QColor(70, 40, 24));
    p.fillRect(QRectF(10.2, 0, 10.2, 8), leather);
    p.fillRect(QRectF(10.2, 24, 10.2, 8), leather);

    // Lugs, crown and pushers sit under the case edge.
    const QColor lug = steel(180);
    for (double x : {8.4, 20.4})
        for (double y : {2.5, 25.5})
            p.fillRect(QRectF(x, y, 2.2, 4.0), lug);
    // The crown starts at x 26.4, just inside the case edge at 26.7, so no gap shows between them.
    p.fillRect(QRectF(26.4, 14.0, 3.0, 4.0), steel(205));
    for (double a : {52.0, 128.0}) {
        p.save();
        p.translate(Centre);
        p.rotate(a);
        // In the turned axes this block lies at radii 11.0 to 13.6, and the case, radius 11.7,
        // later hides its inner end.
        p.fillRect(QRectF(-1.3, -13.6, 2.6, 2.6), steel(170));
        p.restore();
    }

    QLinearGradient metal(Centre + QPointF(-9, -9), Centre + QPointF(9, 9));
    metal.setColorAt(0, steel(240));
    metal.setColorAt(1, steel(105));
    // Stays off through the case, dial and subdials, so none of them is outlined; the hour marks
    // are the first to set a pen again.
    p.setPen(Qt::NoPen);
    p.setBrush(metal);
    p.drawEllipse(Centre, 11.7, 11.7);
    p.setBrush(QColor(22, 22, 26));
    p.drawEllipse(Centre, 10.8, 10.8);

    QRadialGradient dial(Centre, 9.5);
    dial.setColorAt(0, QColor(236, 236, 238));
    dial.setColorAt(1, QColor(200, 201, 205));
    p.setBrush(dial);
    p.drawEllipse(Centre, 9.5, 9.5);

    p.setBrush(QColor(64, 66, 74));
    for (double a : {90.0, 180.0, 270.0})
        p.drawEllipse(polar(4.7, a), 1.9, 1.9);

    for (int h = 0; h < 12; ++h) {
        if (h % 3 == 0 && h != 0)
            continue;
        p.setPen(QPen(QColor(40, 40, 46), 0.9, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(polar(7.0, h * 30), polar(9.0, h * 30));
    }

    // Ten past ten, as watches are shown.
    hand(p, 303, 5.4, 1.6, false);
    hand(p, 60, 8.4, 1.25, true);
    // hand() left a wide pen set, which would enlarge the hub with an outline.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(12, 12, 14));
    p.drawEllipse(Centre, 0.9, 0.9);
    p.restore();
}

QImage renderFullColour(int size)
{
    constexpr int Supersample = 8;
    QImage rgb =
        renderSupersampled(QSize(size, size), Supersample, [size](QPainter &p) { paint(p, size); });
    rgb.setDotsPerMeterX(2835);
    rgb.setDotsPerMeterY(2835);
    return rgb;
}

QImage render(int size)
{
    PaletteOptions options;
    // Colours are chosen from the antialiased picture, so blended edge shades compete for the 16
    // places too.
    options.size = 16;
    return quantise(renderFullColour(size), options);
}

QByteArray renderSvg()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(QSize(int(Grid), int(Grid)));
    svg.setViewBox(QRectF(0, 0, Grid, Grid));
    svg.setTitle(QStringLiteral("VUDIDO Orvanta"));
    svg.setDescription(QStringLiteral("A wristwatch showing ten past ten"));
    QPainter p(&svg);
    paint(p, Grid);
    // The generator writes its document when painting ends, so the buffer must not be read before
    // this.
    p.end();

    // Qt writes the size in millimetres and an unset font (size -1) on every group; an icon
    // wants pixels and no font.
    QString text = QString::fromUtf8(buffer.data());
    // Requiring the mm suffix keeps the match to the document's own size; shapes with plain widths
    // are untouched. Both %1 marks become 32.
    text.replace(QRegularExpression(QStringLiteral(R"(width="[^"]*mm" height="[^"]*mm")")),
                 QStringLiteral(R"(width="%1" height="%1")").arg(int(Grid)));
    // Matches only a font size of -1 and stops at the line end, so a group with a real font size
    // keeps its attributes.
    text.remove(
        QRegularExpression(QStringLiteral(R"(\n?font-family="[^"]*" font-size="-1"[^\n]*)")));
    return text.toUtf8();
}

} // namespace orvanta::artwork::icon
