/*
 * Draws a small watch plaque with vector calls and turns it into a palette image. The drawing
 * works back to front, each shape covering part of the ones before it, so the order of the calls
 * decides what shows. render() runs it through the supersampling helper, sets the resolution and
 * hands the result to quantise. Positions on the dial come from polar(), which measures from the
 * one shared centre.
 */
#include "tools/artwork/emblem.h"

#include "tools/artwork/palette.h"
#include "tools/artwork/raster.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <utility>

namespace orvanta::artwork::emblem {

namespace {

constexpr double Pi = 3.14159265358979323846;
const QPointF Centre(17.5, 19.5);

// Turns a clock position into a point: 0 degrees is straight up and angles run clockwise, because
// y grows downwards. polar(3.8, 90) is (21.3, 19.5). A negative radius lands on the opposite side
// of the centre.
QPointF polar(double radius, double clockDegrees)
{
    const double a = clockDegrees * Pi / 180;
    return Centre + QPointF(radius * std::sin(a), -radius * std::cos(a));
}

// A grey with a slight blue cast; v has to stay within 2 to 251 for all three channels to be
// valid.
QColor steel(int v)
{
    return QColor(v - 2, v, v + 4);
}

const QColor Gold(214, 172, 74);

} // namespace

void paint(QPainter &p)
{
    const QRectF all(0, 0, Width, Height);

    // A small enamel plaque in a polished frame, filling the whole box.
    QLinearGradient frame(0, 0, Width, Height);
    frame.setColorAt(0, steel(245));
    frame.setColorAt(0.5, steel(150));
    frame.setColorAt(1, steel(215));
    p.fillRect(all, frame);
    const QRectF field = all.adjusted(1.6, 1.6, -1.6, -1.6);
    QLinearGradient enamel(0, field.top(), 0, field.bottom());
    enamel.setColorAt(0, QColor(34, 56, 104));
    enamel.setColorAt(1, QColor(12, 22, 48));
    p.fillRect(field, enamel);
    p.setPen(QPen(QColor(8, 12, 26), 0.5));
    p.setBrush(Qt::NoBrush);
    p.drawRect(field);

    // A stylised chronograph: lugs, case, crown, bezel, white dial.
    // Bracelet links running off the plaque, then the lugs that hold it.
    for (auto [y0, height] : {std::pair{1.6, 8.1}, std::pair{29.3, 4.9}}) {
        QLinearGradient links(12.8, 0, 22.2, 0);
        links.setColorAt(0, steel(120));
        links.setColorAt(0.35, steel(215));
        links.setColorAt(1, steel(110));
        p.fillRect(QRectF(12.8, y0, 9.4, height), links);
        p.setPen(QPen(QColor(30, 34, 48), 0.45));
        // Link gaps start 1.8 below the top of each strip and repeat every 2.2: the upper strip,
        // 1.6 to 9.7, gets lines at 3.4, 5.6 and 7.8.
        for (double y = y0 + 1.8; y < y0 + height; y += 2.2)
            p.drawLine(QPointF(12.8, y), QPointF(22.2, y));
    }
    const QColor lug = steel(200);
    p.fillRect(QRectF(12.8, 4.2, 2.2, 5.5), lug);
    p.fillRect(QRectF(20.0, 4.2, 2.2, 5.5), lug);
    p.fillRect(QRectF(12.8, 29.3, 2.2, 5.5), lug);
    p.fillRect(QRectF(20.0, 29.3, 2.2, 5.5), lug);
    p.fillRect(QRectF(27.0, 18.3, 2.8, 2.4), steel(220));
    for (double a : {50.0, 130.0}) {
        p.save();
        p.translate(Centre);
        p.rotate(a);
        // With the origin moved to the centre and the axes turned, this block spans radii 10.0 to
        // 12.2 at clock angle a. The case, radius 10.4, is drawn later and covers its inner end.
        p.fillRect(QRectF(-1.0, -12.2, 2.0, 2.2), steel(190));
        p.restore();
    }
    QLinearGradient metal(Centre + QPointF(-8, -8), Centre + QPointF(8, 8));
    metal.setColorAt(0, steel(250));
    metal.setColorAt(1, steel(110));
    p.setPen(Qt::NoPen);
    p.setBrush(metal);
    p.drawEllipse(Centre, 10.4, 10.4);
    p.setBrush(QColor(14, 16, 22));
    p.drawEllipse(Centre, 9.2, 9.2);
    QRadialGradient dial(Centre, 7.6);
    dial.setColorAt(0, QColor(250, 250, 250));
    dial.setColorAt(1, QColor(210, 212, 218));
    p.setBrush(dial);
    p.drawEllipse(Centre, 7.4, 7.4);
    // The pen is still off from the case, so the subdials get no outline.
    p.setBrush(QColor(34, 56, 104));
    for (double a : {90.0, 180.0, 270.0})
        p.drawEllipse(polar(3.8, a), 1.6, 1.6);
    for (int h = 0; h < 12; h += 1) {
        // The marks at 3, 6 and 9 are left out, as the subdials there already reach radius 5.4,
        // where the marks begin.
        if (h % 3 == 0 && h != 0)
            continue;
        p.setPen(QPen(QColor(20, 24, 36), 0.7, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(polar(5.4, h * 30), polar(7.0, h * 30));
    }
    p.setPen(QPen(QColor(12, 12, 16), 1.3, Qt::SolidLine, Qt::RoundCap));
    // Ten past ten puts the hour hand at 10 * 30 + 5 = 305 degrees and the minute hand at 60. The
    // radius of -1 gives each hand a short tail past the centre.
    p.drawLine(polar(-1, 305), polar(4.4, 305));
    p.setPen(QPen(QColor(12, 12, 16), 1.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(polar(-1, 60), polar(6.6, 60));
    p.setPen(QPen(Gold, 0.45, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(polar(2.2, 60), polar(6.0, 60));

    // The maker's chevron underneath, in gold.
    QPainterPath chevron;
    // The chevron spans y 35.0 to 41.2, between the lugs, which end at 34.8, and the field's lower
    // edge at 41.4.
    const QPointF c(17.5, 37.6);
    chevron.moveTo(c + QPointF(-5.5, -2.6));
    chevron.lineTo(c + QPointF(-3.1, -2.6));
    chevron.lineTo(c + QPointF(0, 1.4));
    chevron.lineTo(c + QPointF(3.1, -2.6));
    chevron.lineTo(c + QPointF(5.5, -2.6));
    chevron.lineTo(c + QPointF(0, 3.6));
    chevron.closeSubpath();
    QLinearGradient gold(c + QPointF(0, -3), c + QPointF(0, 4));
    gold.setColorAt(0, Gold.lighter(130));
    gold.setColorAt(1, Gold.darker(130));
    p.fillPath(chevron, gold);
}

QImage render()
{
    constexpr int Supersample = 8;
    QImage rgb =
        renderSupersampled(QSize(Width, Height), Supersample, [](QPainter &p) { paint(p); });
    // 2835 dots per metre is about 72 dpi. quantise copies it to its result, so it has to be set
    // before that call.
    rgb.setDotsPerMeterX(2835);
    rgb.setDotsPerMeterY(2835);
    PaletteOptions options;
    options.size = 256;
    return quantise(rgb, options);
}

} // namespace orvanta::artwork::emblem
