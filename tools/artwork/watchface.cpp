/*
 * Paints a chronograph wristwatch without hands and turns it into an indexed image. render passes
 * paint to renderSupersampled, softens the top and bottom of the result, has it quantised and then
 * writes the two date windows as a single palette index. paint stacks the layers from background
 * to crystal, so its order of calls decides what hides what. The helpers share the radii below,
 * measured from Pivot in picture pixels, and the outline functions also supply the shapes for the
 * shadows. Texture comes from seeded hashes and generators, so the picture repeats from run to
 * run.
 */
#include "tools/artwork/watchface.h"

#include "tools/artwork/palette.h"
#include "tools/artwork/raster.h"
#include "tools/artwork/strokefont.h"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace orvanta::artwork::face {

namespace {

constexpr double Pi = 3.14159265358979323846;
// Each picture pixel is the average of 4 x 4 = 16 painted ones. Painting code stays in picture
// pixels, because renderSupersampled scales the painter.
constexpr int Supersample = 4;

// Radii from the pivot, in picture pixels.
constexpr double CaseRadius = 154;
// From here to TrackInner the radii shrink step by step, and neighbouring rings share a radius so
// that they meet without a gap. Changing one moves the edge of both rings that use it.
constexpr double BezelOuter = 149.5;
constexpr double InsertOuter = 145;
constexpr double InsertInner = 126.5;
constexpr double BezelInner = 123;
constexpr double DialRadius = 116;
constexpr double TrackInner = 111;
constexpr double BatonInner = 90;
// Reaches 1.5 pixels past TrackInner, so the indices, painted after the track, cover the inner
// ends of the ticks beneath them.
constexpr double BatonOuter = 112.5;
constexpr double BatonWidth = 6;

// The strap runs between the lugs.
constexpr double StrapLeft = 128;
constexpr double StrapRight = 272;

// Describes one small counter. divisions ticks are spread over the full circle and each
// majorEvery-th is drawn longer, counting from the top. majorEvery must not be zero, and should
// divide divisions so that the long ticks stay evenly spaced across the top.
struct Register
{
    QPointF centre;
    double radius;
    int divisions;
    int majorEvery;
};

// Running seconds at 9, twelve-hour counter at 6, and at 3 a thirty-minute
// counter large enough to carry both date apertures.
const Register NineRegister{{134, 260}, 37, 60, 5};
// Four steps to the hour: 48 ticks of 7.5 degrees, with the 12 long ones marking the hours.
const Register SixRegister{{200, 326}, 37, 12 * 4, 4};
const Register ThreeRegister{{266, 261}, 41, 30, 5};

// Clock angles start at twelve and run clockwise. y grows downwards in the picture, hence the
// minus before the cosine: 0 degrees gives (0, -radius) and 90 degrees gives (radius, 0) from the
// centre.
QPointF polar(double radius, double clockDegrees, QPointF centre = Pivot)
{
    const double a = clockDegrees * Pi / 180;
    return centre + QPointF(radius * std::sin(a), -radius * std::cos(a));
}

// The hole depends on the odd-even fill rule, the default of QPainterPath: points inside both
// circles count as outside. With winding fill the inner circle would be filled too.
QPainterPath ring(QPointF centre, double outer, double inner)
{
    QPainterPath p;
    p.addEllipse(centre, outer, outer);
    p.addEllipse(centre, inner, inner);
    return p;
}

QPainterPath disc(QPointF centre, double radius)
{
    QPainterPath p;
    p.addEllipse(centre, radius, radius);
    return p;
}

// The clamps matter near white: grey(253) would ask for a blue of 257, and QColor treats a
// component above 255 as an invalid colour. A mid value such as 178 becomes (176, 178, 182).
QColor grey(int v, int alpha = 255)
{
    // Steel reads slightly cool.
    return QColor(std::clamp(v - 2, 0, 255), std::clamp(v, 0, 255), std::clamp(v + 4, 0, 255),
                  alpha);
}

// Polished metal mirrors its surroundings: a ring of light and dark bands
// around the centre. Pairs are (angle counter-clockwise from 3 o'clock, grey).
QConicalGradient metalBands(QPointF centre, const std::vector<std::pair<double, int>> &bands)
{
    // Angles are divided by 360 because gradient stops run from 0 to 1. A list should hold both 0
    // and 360 with the same grey, or a hard seam appears at 3 o'clock where the sweep closes.
    QConicalGradient g(centre, 0);
    for (const auto &[angle, value] : bands)
        g.setColorAt(angle / 360.0, grey(value));
    return g;
}

// A soft sheen with `lobes` highlights, brightest at `angle`.
QConicalGradient sheen(QPointF centre, double angle, int lobes, int lightAlpha, int darkAlpha)
{
    QConicalGradient g(centre, 0);
    for (int a = 0; a <= 360; a += 5) {
        // The cosine is positive around each highlight, giving white, and negative between them,
        // giving black. With lobes 2 and angle 128 the peaks lie at 128 and 308 degrees and the
        // darkest points at 38 and 218. A whole number of lobes makes the stops at 0 and 360
        // agree.
        const double f = std::cos(lobes * (a - angle) * Pi / 180);
        g.setColorAt(a / 360.0, f > 0 ? QColor(255, 255, 255, int(lightAlpha * f))
                                      : QColor(0, 0, 0, int(-darkAlpha * f)));
    }
    return g;
}

QPainterPath lugPath()
{
    // Upper right lug; the other three are mirror images.
    QPainterPath lug;
    lug.moveTo(StrapRight - 1, 178);
    lug.lineTo(StrapRight - 1, 92);
    lug.quadTo(StrapRight - 1, 83.5, StrapRight + 7, 83.5);
    lug.lineTo(StrapRight + 16, 83.5);
    lug.quadTo(StrapRight + 24.5, 83.5, StrapRight + 24.5, 92);
    lug.cubicTo(StrapRight + 25, 118, StrapRight + 28, 134, StrapRight + 41, 151);
    lug.lineTo(StrapRight + 15, 192);
    lug.closeSubpath();
    return lug;
}

// Maps x to 2 * Pivot.x() - x, so a point 30 pixels right of the pivot lands 30 pixels left of it.
// MirrorY does the same for y.
const QTransform MirrorX(-1, 0, 0, 1, 2 * Pivot.x(), 0);
const QTransform MirrorY(1, 0, 0, -1, 0, 2 * Pivot.y());

// Both rectangles run 2 pixels past the picture, which keeps the strap's end edge out of view. The
// top one spans y from -2 to 120, the bottom one from 400 to Height + 2.
QRectF strapRect(bool top)
{
    return top ? QRectF(StrapLeft, -2, StrapRight - StrapLeft, 122)
               : QRectF(StrapLeft, 400, StrapRight - StrapLeft, Height + 2 - 400);
}

// The pusher is laid out upright above the origin, then turned by the clock angle and moved to the
// pivot. paintPusher repeats these rectangles, so a change of size has to be made in both places
// or the shadow no longer fits.
QPainterPath pusherPath(double clockDegrees)
{
    QPainterPath local;
    local.addRect(QRectF(-6.5, -163, 13, 15));
    local.addRoundedRect(QRectF(-8.5, -178, 17, 17), 3, 3);
    QTransform t;
    t.translate(Pivot.x(), Pivot.y());
    t.rotate(clockDegrees);
    return t.map(local);
}

// Shares its numbers with paintCrown, which must change along with it. The tube ends at x = 359
// and the body starts at 357, so they overlap and leave no slit.
QPainterPath crownPath()
{
    QPainterPath p;
    p.addRect(QRectF(350, 253, 9, 14));
    p.addRoundedRect(QRectF(357, 243, 22, 34), 4, 4);
    return p;
}

// Gathers the outlines that throw a shadow. paint asks for the straps when shading the background,
// and leaves them out when the rest of the watch shades the straps themselves.
QPainterPath silhouette(bool withStraps)
{
    QPainterPath s = disc(Pivot, CaseRadius + 1);
    const QPainterPath lug = lugPath();
    s.addPath(lug);
    s.addPath(MirrorX.map(lug));
    s.addPath(MirrorY.map(lug));
    s.addPath(MirrorY.map(MirrorX.map(lug)));
    s.addPath(crownPath());
    s.addPath(pusherPath(50));
    s.addPath(pusherPath(130));
    if (withStraps) {
        s.addRect(strapRect(true));
        s.addRect(strapRect(false));
    }
    s.setFillRule(Qt::WindingFill);
    return s;
}

// A soft shadow: the shape drawn at picture resolution, blurred, laid back on.
void castShadow(QPainter &p, const QPainterPath &shape, QPointF offset, int blur, int alpha)
{
    // The mask is picture-sized although the painter is scaled up, so the blur radius is in
    // picture pixels and does not change with Supersample.
    QImage mask(Width, Height, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        // The painter must be finished before blurAlpha reads and rewrites the mask, hence the
        // inner scope. Moving the painter by offset shifts the shadow and leaves the shape itself
        // unchanged.
        QPainter m(&mask);
        m.setRenderHint(QPainter::Antialiasing);
        m.translate(offset);
        m.fillPath(shape, QColor(0, 0, 0, alpha));
    }
    blurAlpha(mask, blur);
    p.drawImage(QRectF(0, 0, Width, Height), mask);
}

// Fine per-pixel grain, so gradients do not band once reduced to 256 colours.
void grain(QPainter &p, const QPainterPath &area, quint32 seed, int strength)
{
    QImage noise(Width, Height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < Height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(noise.scanLine(y));
        for (int x = 0; x < Width; ++x) {
            // The sign picks a white or black speck and the size its opacity, which stays at or
            // below strength. With strength 7, n = 0.4 gives int(5.6) = 5. White is written as (a,
            // a, a, a) because the format is premultiplied.
            const double n = hashUnit(quint32(x), quint32(y), seed) - 0.5;
            const int a = int(std::fabs(n) * 2 * strength);
            row[x] = n > 0 ? qRgba(a, a, a, a) : qRgba(0, 0, 0, a);
        }
    }
    p.save();
    // Intersecting keeps a clip the caller has already set; replacing it would let the grain spill
    // outside.
    p.setClipPath(area, Qt::IntersectClip);
    // Without smoothing each noise pixel fills a solid block of Supersample x Supersample, which
    // the averaging turns back into one pixel. Interpolation would mix neighbours and weaken the
    // grain.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(QRectF(0, 0, Width, Height), noise);
    p.restore();
}

void paintBackground(QPainter &p)
{
    const QRectF all(0, 0, Width, Height);
    QLinearGradient base(0, 0, Width * 0.35, Height);
    base.setColorAt(0, QColor(74, 72, 70));
    base.setColorAt(1, QColor(33, 32, 33));
    p.fillRect(all, base);

    QRadialGradient glow(QPointF(120, 90), 420);
    glow.setColorAt(0, QColor(255, 250, 240, 34));
    glow.setColorAt(1, QColor(255, 250, 240, 0));
    p.fillRect(all, glow);

    QRadialGradient vignette(QPointF(Width / 2.0, Height / 2.0), 360);
    // Fully clear out to 0.55 * 360 = 198 pixels from the middle, then darkening towards the
    // corners.
    vignette.setColorAt(0.55, QColor(0, 0, 0, 0));
    vignette.setColorAt(1, QColor(0, 0, 0, 90));
    p.fillRect(all, vignette);

    // A faint woven texture, like a cloth the watch is lying on.
    QImage cloth(Width, Height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < Height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(cloth.scanLine(y));
        for (int x = 0; x < Width; ++x) {
            // The product of sines lies in -1 to 1, so weave lies in 0 to 1, and n does too
            // because its weights add up to 1. The result is a thin black veil: noise and weave
            // both at 0.5 give an alpha of 8 out of 255.
            const double weave = 0.5 + 0.5 * std::sin((x + y) * 2.1) * std::sin((x - y) * 2.1);
            const double n = valueNoise(x, y, 6, 11) * 0.6 + weave * 0.4;
            const int a = int(n * 16);
            row[x] = qRgba(0, 0, 0, a);
        }
    }
    p.drawImage(all, cloth);
    QPainterPath whole;
    whole.addRect(all);
    grain(p, whole, 3, 7);
}

// Paints one half of the strap from the base colour upwards: leather, stitches, the keeper on the
// top half, and last the darkening towards the picture edge, which therefore falls on the stitches
// as well. Everything but the keeper is clipped to the rounded shape.
void paintStrap(QPainter &p, bool top)
{
    const QRectF r = strapRect(top);
    QPainterPath shape;
    shape.addRoundedRect(r, 3, 3);

    QLinearGradient across(r.left(), 0, r.right(), 0);
    across.setColorAt(0.00, QColor(38, 22, 14));
    across.setColorAt(0.05, QColor(86, 50, 30));
    across.setColorAt(0.30, QColor(110, 66, 40));
    across.setColorAt(0.55, QColor(104, 62, 37));
    across.setColorAt(0.95, QColor(80, 46, 27));
    across.setColorAt(1.00, QColor(34, 20, 12));
    p.fillPath(shape, across);

    p.save();
    p.setClipPath(shape);

    // Leather grain: soft blotches plus pores.
    QImage leather(Width, Height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < Height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(leather.scanLine(y));
        for (int x = 0; x < Width; ++x) {
            // Coordinates are those of the picture, not of the strap, so both halves show parts of
            // one continuous pattern and the clip selects the piece.
            const double blotch = valueNoise(x, y, 3.2, 21) * 0.7 + valueNoise(x, y, 9, 22) * 0.3;
            const double pore = hashUnit(quint32(x), quint32(y), 23);
            // Blotches run from about -30 to 30. Roughly 7 in 100 pixels pass the pore test and
            // are pushed 26 towards dark.
            int a = int((blotch - 0.5) * 60);
            if (pore > 0.93)
                a += 26;
            // Positive values darken with black, the rest lighten with a warm brown. The brown is
            // premultiplied, so its components must not exceed alpha: a = -12 gives (6, 4, 3) at
            // alpha 12.
            row[x] = a > 0 ? qRgba(0, 0, 0, std::min(a, 255)) : qRgba(-a / 2, -a / 3, -a / 4, -a);
        }
    }
    p.drawImage(QRectF(0, 0, Width, Height), leather);

    // Stitching along both edges.
    for (double x : {r.left() + 8.0, r.right() - 8.0}) {
        // Stitches start 24 pixels from the strap's inner end and walk to the picture edge in
        // steps of 7.5. Each is 4.6 long, leaving gaps of 2.9 before the round caps. On the top
        // half y goes 96, 88.5, 81 and on while it is greater than -2.
        for (double y = top ? r.bottom() - 24 : r.top() + 24; top ? y > r.top() : y < r.bottom();
             y += top ? -7.5 : 7.5) {
            const QPointF a(x, y), b(x + 0.25, y + (top ? -4.6 : 4.6));
            // Three strokes in this order build a thread: a dark one offset down and right as its
            // shadow, the thread itself, then a thin highlight shifted left.
            p.setPen(QPen(QColor(20, 10, 6, 150), 2.0, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(a + QPointF(0.5, 0.7), b + QPointF(0.5, 0.7));
            p.setPen(QPen(QColor(214, 196, 160), 1.35, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(a, b);
            p.setPen(QPen(QColor(255, 244, 215, 120), 0.5, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(a + QPointF(-0.3, 0), b + QPointF(-0.3, 0));
        }
    }
    if (top) {
        // The fixed keeper on the buckle side.
        const QRectF keeper(r.left() - 2, 14, r.width() + 4, 12);
        QLinearGradient kg(0, keeper.top(), 0, keeper.bottom());
        kg.setColorAt(0, QColor(30, 18, 11));
        kg.setColorAt(0.25, QColor(120, 74, 45));
        kg.setColorAt(0.7, QColor(92, 55, 33));
        kg.setColorAt(1, QColor(26, 15, 9));
        // The keeper is 2 pixels wider than the strap on each side, so clipping goes off while it
        // is filled. The clip is set again afterwards for the edge darkening.
        p.setClipping(false);
        p.fillRect(keeper, kg);
        p.setClipPath(shape);
    }

    // The strap bends away from the lens towards the picture edge.
    QLinearGradient away(0, top ? 0 : Height, 0, top ? 70 : Height - 70);
    // The darkness fades from alpha 150 at the picture edge to nothing 70 pixels in, and stays
    // clear beyond that.
    away.setColorAt(0, QColor(0, 0, 0, 150));
    away.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(r, away);
    p.restore();
}

// Draws one lug four times through mirroring transforms, shading included, so the bright inner
// flank faces the strap on each. The case is painted later and covers whatever part of the lugs
// lies within its radius.
void paintLugs(QPainter &p)
{
    const QPainterPath lug = lugPath();
    const std::array<QTransform, 4> placements{QTransform(), MirrorX, MirrorY, MirrorX * MirrorY};
    for (const QTransform &t : placements) {
        p.save();
        // Passing true combines the mirror with the current transform. Replacing it would lose the
        // supampling scale and paint the lugs at a quarter of their size.
        p.setTransform(t, true);
        QLinearGradient g(StrapRight - 1, 0, StrapRight + 26, 0);
        g.setColorAt(0.00, grey(96));
        g.setColorAt(0.06, grey(222));
        g.setColorAt(0.20, grey(196));
        g.setColorAt(0.55, grey(176));
        g.setColorAt(0.72, grey(150));
        g.setColorAt(0.80, grey(84));
        g.setColorAt(0.90, grey(238));
        g.setColorAt(1.00, grey(120));
        p.fillPath(lug, g);
        p.setClipPath(lug);
        // Brushing along the lug.
        Lcg rng(91 + quint64(t.m11() < 0) * 2 + quint64(t.m22() < 0));
        // The seed differs for each placement: 91 unmirrored, 92 for MirrorY, 93 for MirrorX and
        // 94 for both, so the lugs do not share one scratch pattern. Each round draws position,
        // opacity and tone in that order; an extra draw would change all the lines after it.
        for (int i = 0; i < 70; ++i) {
            const double x = StrapRight + rng.next() * 20;
            const double alpha = 8 + rng.next() * 22;
            p.setPen(QPen(rng.next() > 0.5 ? QColor(255, 255, 255, int(alpha))
                                           : QColor(0, 0, 0, int(alpha)),
                          0.3));
            p.drawLine(QPointF(x, 80), QPointF(x + 0.4, 180));
        }
        // The lug tip drops away from the lens.
        QLinearGradient tip(0, 83, 0, 116);
        tip.setColorAt(0, QColor(0, 0, 0, 95));
        tip.setColorAt(1, QColor(0, 0, 0, 0));
        p.fillRect(QRectF(StrapRight - 2, 80, 30, 40), tip);
        p.setPen(QPen(QColor(20, 20, 24, 160), 0.6));
        p.setBrush(Qt::NoBrush);
        // The outline is centred on the path, so with the clip still on its outer half would be
        // cut away.
        p.setClipping(false);
        p.drawPath(lug);
        p.restore();
    }
}

// Shades a shape as a round bar by running greys from one long edge to the other. from and to must
// lie across the axis, in the painter's current coordinates; the brightest stop sits at 0.30, off
// centre, as under side light.
void paintCylinderShade(QPainter &p, const QPainterPath &shape, QPointF from, QPointF to)
{
    QLinearGradient g(from, to);
    g.setColorAt(0.00, grey(70));
    g.setColorAt(0.12, grey(190));
    g.setColorAt(0.30, grey(246));
    g.setColorAt(0.45, grey(205));
    g.setColorAt(0.70, grey(120));
    g.setColorAt(0.88, grey(170));
    g.setColorAt(1.00, grey(64));
    p.fillPath(shape, g);
}

// Works in a frame turned so that the pusher points straight up, which lets the same numbers serve
// any angle. The stem spans radii 148 to 163 and the head 161 to 178; painting the head second
// hides the overlap, and the case later covers the stem below 154.
void paintPusher(QPainter &p, double clockDegrees)
{
    p.save();
    p.translate(Pivot);
    p.rotate(clockDegrees);
    QPainterPath stem;
    stem.addRect(QRectF(-6.5, -163, 13, 15));
    paintCylinderShade(p, stem, QPointF(-6.5, 0), QPointF(6.5, 0));
    QPainterPath head;
    head.addRoundedRect(QRectF(-8.5, -178, 17, 17), 3, 3);
    paintCylinderShade(p, head, QPointF(-8.5, 0), QPointF(8.5, 0));
    // Rounded end face and the step down onto the stem.
    QLinearGradient end(0, -178, 0, -174);
    end.setColorAt(0, QColor(0, 0, 0, 110));
    end.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(QRectF(-8.5, -178, 17, 4), end);
    p.fillRect(QRectF(-8.5, -162, 17, 1.2), QColor(0, 0, 0, 90));
    p.setPen(QPen(QColor(25, 25, 30, 170), 0.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(head);
    p.restore();
}

void paintCrown(QPainter &p)
{
    QPainterPath tube;
    tube.addRect(QRectF(350, 253, 9, 14));
    paintCylinderShade(p, tube, QPointF(0, 253), QPointF(0, 267));
    const QRectF body(357, 243, 22, 34);
    QPainterPath crown;
    crown.addRoundedRect(body, 4, 4);
    paintCylinderShade(p, crown, QPointF(0, body.top()), QPointF(0, body.bottom()));
    p.save();
    p.setClipPath(crown);
    // Knurling: grooves parallel to the axis, bunching towards the edges as the cylinder turns
    // away.
    for (int i = 1; i < 36; ++i) {
        // Equal turns of 5 degrees are projected onto the flat view. Around the centre at y = 260
        // the grooves lie about 1.5 pixels apart, while the first two, at 243.06 and 243.26, are
        // only 0.2 apart.
        const double y = body.center().y() - body.height() / 2 * std::cos(i * Pi / 36);
        p.setPen(QPen(QColor(20, 20, 26, 150), 0.45));
        p.drawLine(QPointF(body.left() + 3, y), QPointF(body.right() - 3, y));
        p.setPen(QPen(QColor(255, 255, 255, 70), 0.3));
        p.drawLine(QPointF(body.left() + 3, y + 0.45), QPointF(body.right() - 3, y + 0.45));
    }
    // Smooth rims at both ends.
    QLinearGradient rim(body.left(), 0, body.right(), 0);
    rim.setColorAt(0.00, QColor(0, 0, 0, 90));
    rim.setColorAt(0.12, QColor(255, 255, 255, 40));
    rim.setColorAt(0.16, QColor(0, 0, 0, 0));
    rim.setColorAt(0.84, QColor(0, 0, 0, 0));
    rim.setColorAt(0.90, QColor(255, 255, 255, 50));
    rim.setColorAt(1.00, QColor(0, 0, 0, 120));
    p.fillRect(body, rim);
    p.restore();
    p.setPen(QPen(QColor(25, 25, 30, 170), 0.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(crown);
}

// Fills the whole disc, not a ring, because the bezel and dial are painted over its middle
// afterwards.
void paintCase(QPainter &p)
{
    p.fillPath(disc(Pivot, CaseRadius), metalBands(Pivot, {{0, 150},
                                                           {30, 215},
                                                           {70, 240},
                                                           {110, 200},
                                                           {150, 120},
                                                           {190, 90},
                                                           {215, 140},
                                                           {250, 205},
                                                           {290, 232},
                                                           {320, 170},
                                                           {360, 150}}));
    // Edge of the case catches the light on the upper left.
    QLinearGradient edge(Pivot + QPointF(-110, -110), Pivot + QPointF(110, 110));
    edge.setColorAt(0, QColor(255, 255, 255, 200));
    edge.setColorAt(0.5, QColor(255, 255, 255, 40));
    edge.setColorAt(1, QColor(0, 0, 0, 160));
    p.setPen(QPen(QBrush(edge), 1.0));
    p.setBrush(Qt::NoBrush);
    // Inset by 0.6 so that the light edge stays visible inside the dark outline drawn next at the
    // full radius.
    p.drawEllipse(Pivot, CaseRadius - 0.6, CaseRadius - 0.6);
    p.setPen(QPen(QColor(15, 15, 18, 200), 0.7));
    p.drawEllipse(Pivot, CaseRadius, CaseRadius);
}

void paintBezel(QPainter &p)
{
    // Groove between case and bezel.
    p.fillPath(ring(Pivot, BezelOuter + 0.9, BezelOuter - 0.2), QColor(20, 20, 24));
    // The groove reaches 0.2 inside BezelOuter and this ring covers that strip, so no sliver of
    // case metal shows between the two.
    p.fillPath(ring(Pivot, BezelOuter, InsertOuter), metalBands(Pivot, {{0, 200},
                                                                        {40, 240},
                                                                        {80, 250},
                                                                        {120, 215},
                                                                        {160, 140},
                                                                        {200, 110},
                                                                        {235, 170},
                                                                        {270, 225},
                                                                        {300, 250},
                                                                        {330, 215},
                                                                        {360, 200}}));
    QLinearGradient rimShade(Pivot + QPointF(0, -BezelOuter), Pivot + QPointF(0, BezelOuter));
    rimShade.setColorAt(0, QColor(255, 255, 255, 60));
    rimShade.setColorAt(1, QColor(0, 0, 0, 70));
    p.fillPath(ring(Pivot, BezelOuter, BezelOuter - 1.6), rimShade);

    // Black insert with the tachymeter scale.
    QRadialGradient insert(Pivot, InsertOuter);
    // Gradient stops are fractions of the outer radius: 126.5 / 145 is about 0.87, which places
    // the lighter tone exactly at the inner edge of the insert.
    insert.setColorAt(InsertInner / InsertOuter, QColor(26, 27, 31));
    insert.setColorAt(1, QColor(14, 14, 17));
    const QPainterPath insertRing = ring(Pivot, InsertOuter, InsertInner);
    p.fillPath(insertRing, insert);
    p.fillPath(insertRing, sheen(Pivot, 125, 1, 30, 0));

    const QColor print(232, 232, 226);
    p.save();
    p.translate(Pivot);
    const std::vector<int> scale{500, 450, 400, 350, 300, 275, 250, 225, 200, 190, 180,
                                 170, 160, 155, 150, 145, 140, 135, 130, 125, 120, 115,
                                 110, 105, 100, 95,  90,  85,  80,  75,  70,  65};
    // Selects which entries of scale get a long tick and a number. A value listed here but not in
    // scale would never be drawn, since the loop runs over scale.
    const std::vector<int> labelled{500, 400, 300, 250, 200, 180, 160, 150,
                                    140, 130, 120, 110, 100, 90,  80,  70};
    for (int v : scale) {
        const bool major = std::find(labelled.begin(), labelled.end(), v) != labelled.end();
        p.save();
        // A unit done v times an hour takes 3600 / v seconds, and the seconds hand turns 6 degrees
        // a second, so the mark belongs at 21600 / v degrees. 120 lands at 180, 500 at 43.2 and 65
        // at about 332.3, which leaves the top free for the start marker.
        p.rotate(21600.0 / v);
        p.setPen(QPen(print, major ? 0.9 : 0.6, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(0, -InsertOuter + 0.6), QPointF(0, major ? -140.6 : -142.2));
        if (major) {
            p.setPen(QPen(print, 0.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            // Numbers 6 pixels tall, centred at radius 134.6, fill 131.6 to 137.6 and so stay
            // clear of the long ticks, which end at 140.6. They turn with the painter, their tops
            // facing outwards.
            p.drawPath(numberPath(QString::number(v), 6.0).translated(0, -134.6));
        }
        p.restore();
    }
    // Start marker at the top of the scale.
    QPainterPath pip;
    pip.moveTo(0, -129.5);
    pip.lineTo(-4.2, -143.5);
    pip.lineTo(4.2, -143.5);
    pip.closeSubpath();
    p.fillPath(pip, print);
    p.restore();

    p.fillPath(ring(Pivot, InsertInner, BezelInner), metalBands(Pivot, {{0, 190},
                                                                        {45, 245},
                                                                        {90, 230},
                                                                        {135, 160},
                                                                        {180, 110},
                                                                        {225, 150},
                                                                        {270, 225},
                                                                        {315, 245},
                                                                        {360, 190}}));
    // These outlines come after the insert and both metal rings, since they run along the joins
    // and would be half covered if drawn earlier.
    p.setPen(QPen(QColor(10, 10, 12, 180), 0.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(Pivot, InsertOuter, InsertOuter);
    p.drawEllipse(Pivot, InsertInner, InsertInner);
}

void paintFlange(QPainter &p)
{
    // The inclined ring between crystal seat and dial, shaded by the bezel above it.
    QLinearGradient g(Pivot + QPointF(-40, -BezelInner), Pivot + QPointF(40, BezelInner));
    g.setColorAt(0, grey(128));
    g.setColorAt(0.5, grey(196));
    g.setColorAt(1, grey(226));
    p.fillPath(ring(Pivot, BezelInner, DialRadius), g);
    QRadialGradient inner(Pivot, BezelInner);
    // The stop at 120.5 / 123 confines the shade to the outermost 2.5 pixels, right under the
    // bezel.
    inner.setColorAt((BezelInner - 2.5) / BezelInner, QColor(0, 0, 0, 0));
    inner.setColorAt(1, QColor(0, 0, 0, 90));
    p.fillPath(ring(Pivot, BezelInner, DialRadius), inner);
    p.save();
    p.translate(Pivot);
    for (int i = 0; i < 60; ++i) {
        p.save();
        p.rotate(i * 6);
        p.setPen(QPen(QColor(40, 40, 45, 150), i % 5 == 0 ? 0.7 : 0.4));
        p.drawLine(QPointF(0, -BezelInner + 1.2), QPointF(0, -DialRadius - 1.4));
        p.restore();
    }
    p.restore();
}

void paintDialBase(QPainter &p)
{
    const QPainterPath dial = disc(Pivot, DialRadius);
    QRadialGradient base(Pivot, DialRadius);
    base.setColorAt(0, QColor(226, 226, 228));
    base.setColorAt(1, QColor(202, 203, 207));
    p.fillPath(dial, base);
    // Sunburst: the radial brushing throws back two broad opposite flares.
    p.fillPath(dial, sheen(Pivot, 128, 2, 70, 60));
    p.save();
    p.setClipPath(dial);
    Lcg rng(7);
    for (int i = 0; i < 900; ++i) {
        // Each of the 900 strokes owns a slot of 0.4 degrees, together 360, and is jittered only
        // within it. Stroke 10 with a draw of 0.5 lies at 4.2 degrees. The brushing therefore
        // looks irregular but leaves no bare sectors.
        const double a = (i + rng.next()) * 0.4;
        const double alpha = 5 + rng.next() * 20;
        p.setPen(QPen(rng.next() > 0.5 ? QColor(255, 255, 255, int(alpha))
                                       : QColor(40, 40, 50, int(alpha)),
                      0.3));
        // Strokes start 2 to 8 pixels out, so they do not all pile up on the pivot.
        p.drawLine(polar(2 + rng.next() * 6, a), polar(DialRadius, a));
    }
    p.restore();
    // Shadow of the flange on the dial edge.
    QRadialGradient edge(Pivot, DialRadius);
    // Clear up to 0.92 * 116, about 106.7 pixels, so only the rim darkens.
    edge.setColorAt(0.92, QColor(0, 0, 0, 0));
    edge.setColorAt(1, QColor(0, 0, 0, 55));
    p.fillPath(dial, edge);
}

void paintTrack(QPainter &p)
{
    const QColor ink(24, 24, 28);
    p.save();
    p.translate(Pivot);
    p.setPen(QPen(ink, 0.45));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(0, 0), TrackInner, TrackInner);
    // A step of 1.5 degrees is a quarter of a second. Every fourth step is a full second and gets
    // a long tick, and every twentieth, such as i = 20 at 30 degrees, a heavier one for five
    // seconds. The short ticks start 1.6 pixels outside the circle.
    for (int i = 0; i < 240; ++i) {
        p.save();
        p.rotate(i * 1.5);
        if (i % 4 == 0) {
            p.setPen(QPen(ink, i % 20 == 0 ? 1.0 : 0.7, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(QPointF(0, -TrackInner), QPointF(0, -DialRadius + 0.6));
        } else {
            p.setPen(QPen(ink, 0.4, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(QPointF(0, -TrackInner - 1.6), QPointF(0, -DialRadius + 0.8));
        }
        p.restore();
    }
    p.restore();
}

// Builds a counter from the outside in: a slightly larger lip, the face over it, grooves and sheen
// clipped to the face, then the printing. The chamfer comes last because it covers the join
// between lip and face.
void paintRegister(QPainter &p, const Register &r)
{
    // Recessed: a dark lip at the top edge, light at the bottom.
    QLinearGradient lip(r.centre + QPointF(0, -r.radius), r.centre + QPointF(0, r.radius));
    lip.setColorAt(0, QColor(90, 90, 96));
    lip.setColorAt(1, QColor(246, 246, 248));
    p.fillPath(disc(r.centre, r.radius + 1.3), lip);

    const QPainterPath face = disc(r.centre, r.radius);
    QRadialGradient base(r.centre, r.radius);
    base.setColorAt(0, QColor(64, 66, 73));
    base.setColorAt(1, QColor(44, 45, 51));
    p.fillPath(face, base);
    // Snailed finish: fine concentric grooves that glint in a cross.
    p.save();
    p.setClipPath(face);
    for (double rr = 1.0; rr < r.radius; rr += 0.75) {
        // Grooves alternate between dark and light: rr = 1.0 gives 1 and is dark, 1.75 gives 2 and
        // is light, 2.5 gives 3 and is dark again.
        const bool light = int(rr / 0.75) % 2 == 0;
        p.setPen(QPen(light ? QColor(255, 255, 255, 14) : QColor(0, 0, 0, 22), 0.35));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(r.centre, rr, rr);
    }
    p.fillPath(face, sheen(r.centre, 45, 2, 38, 0));
    QLinearGradient inner(r.centre + QPointF(0, -r.radius), r.centre + QPointF(0, -r.radius + 5));
    inner.setColorAt(0, QColor(0, 0, 0, 110));
    inner.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillPath(face, inner);
    p.restore();

    const QColor print(236, 236, 232);
    p.save();
    p.translate(r.centre);
    for (int i = 0; i < r.divisions; ++i) {
        p.save();
        p.rotate(360.0 * i / r.divisions);
        const bool major = i % r.majorEvery == 0;
        p.setPen(QPen(print, major ? 0.9 : 0.45, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(0, -r.radius + 1.2), QPointF(0, -r.radius + (major ? 6.0 : 3.4)));
        p.restore();
    }
    p.setPen(QPen(print, 0.4));
    p.setBrush(Qt::NoBrush);
    // Has the same radius as the outer ends of the ticks, so the circle joins them.
    p.drawEllipse(QPointF(0, 0), r.radius - 1.2, r.radius - 1.2);
    // Pivot hole of the hand.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 20, 22));
    p.drawEllipse(QPointF(0, 0), 1.3, 1.3);
    p.restore();

    // Polished chamfer around the recess.
    QLinearGradient chamfer(r.centre + QPointF(-r.radius, -r.radius),
                            r.centre + QPointF(r.radius, r.radius));
    chamfer.setColorAt(0, grey(250));
    chamfer.setColorAt(0.5, grey(150));
    chamfer.setColorAt(1, grey(235));
    p.setPen(QPen(QBrush(chamfer), 0.9));
    p.setBrush(Qt::NoBrush);
    // At 0.9 wide this line covers 0.15 to 1.05 pixels outside the face, leaving a little of the
    // 1.3 pixel lip visible around it.
    p.drawEllipse(r.centre, r.radius + 0.6, r.radius + 0.6);
}

// One applied index: two polished facets with a black lacquer groove.
void paintBaton(QPainter &p, double clockDegrees, double inner, double outer, double sideways = 0)
{
    // inner and outer are distances from the pivot, and sideways shifts the index at right angles
    // to its length, positive being clockwise at the top. All the rectangles below are laid out
    // for twelve o'clock and turned by the painter.
    const double half = BatonWidth / 2;
    // Cast shadow, a little down and right of the index.
    {
        p.save();
        // The offset is applied outside the rotation, so the shadows of all the indices fall in
        // the same picture direction whatever their angle.
        p.translate(Pivot + QPointF(0.9, 1.3));
        p.rotate(clockDegrees);
        for (int i = 0; i < 3; ++i) {
            // Three translucent rectangles growing by 0.4, 0.9 and 1.4 overlap in the middle,
            // which gives a stepped soft edge without a blur.
            const double spread = 0.4 + i * 0.5;
            p.fillRect(QRectF(sideways - half - spread, -outer - spread, BatonWidth + 2 * spread,
                              outer - inner + 2 * spread),
                       QColor(0, 0, 0, 34));
        }
        p.restore();
    }
    p.save();
    p.translate(Pivot);
    p.rotate(clockDegrees);
    p.translate(sideways, 0);
    // Light comes from the upper left; each facet's brightness follows its tilt.
    const double a = clockDegrees * Pi / 180;
    const QPointF light(-0.62, -0.78);
    auto facet = [&](double side) {
        // The normal is the index's sideways axis turned into picture space, and its product with
        // light sets the grey. At twelve o'clock the left facet gets 178 + 62 * 0.62, cut to 216,
        // and the right one 139, so the ridge shows as an edge between two tones.
        const QPointF normal(side * std::cos(a), side * std::sin(a));
        const double d = normal.x() * light.x() + normal.y() * light.y();
        return grey(int(178 + 62 * d));
    };
    const QRectF left(-half, -outer, half, outer - inner);
    const QRectF right(0, -outer, half, outer - inner);
    QLinearGradient along(0, -outer, 0, -inner);
    QColor l = facet(-1), r = facet(1);
    along.setColorAt(0, l.lighter(108));
    along.setColorAt(1, l.darker(104));
    p.fillRect(left, along);
    // Setting a colour at a position that already has a stop replaces that stop, so the gradient
    // can be reused for the second facet.
    along.setColorAt(0, r.lighter(108));
    along.setColorAt(1, r.darker(104));
    p.fillRect(right, along);
    // Bright ridge at the outer edge, groove down the middle.
    p.fillRect(QRectF(-half, -outer, BatonWidth, 0.7), QColor(255, 255, 255, 150));
    // The lacquer stops 1.6 pixels short of each end, so an index must be longer than 3.2 pixels
    // to have any. paintIndices keeps to that limit.
    p.fillRect(QRectF(-1.0, -outer + 1.6, 2.0, outer - inner - 3.2), QColor(16, 16, 19));
    p.setPen(QPen(QColor(40, 40, 46, 170), 0.4));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(-half, -outer, BatonWidth, outer - inner));
    p.restore();
}

void paintIndices(QPainter &p)
{
    for (int hour = 1; hour <= 12; ++hour) {
        const double angle = hour * 30.0;
        double inner = BatonInner;
        // Where a register sits, the index shortens to clear its rim.
        for (const Register *r : {&ThreeRegister, &SixRegister, &NineRegister}) {
            const QPointF d = r->centre - Pivot;
            const double along = std::hypot(d.x(), d.y());
            // The inverse of the angle in polar: 0 for a register straight above the pivot, 90 for
            // one to its right.
            const double registerAngle = std::atan2(d.x(), -d.y()) * 180 / Pi;
            // The difference must be wrapped before comparing. A register directly left of the
            // pivot comes out at -90 while nine o'clock is 270; the remainder of -360 is 0, so
            // they match. The 3 degree tolerance allows for centres slightly off the axis.
            if (std::fabs(std::remainder(registerAngle - angle, 360.0)) < 3)
                inner = std::max(inner, along + r->radius + 3.0);
        }
        // Keeps at least 3.5 pixels of index, just enough for the groove in paintBaton. A register
        // of radius 41 at a distance of 66 would ask for 110, and the index starts at 109 instead.
        inner = std::min(inner, BatonOuter - 3.5);
        // Twelve gets two indices. They are 6 wide with centres 8.2 apart, which leaves a gap of
        // 2.2 between them.
        if (hour == 12) {
            paintBaton(p, angle, inner, BatonOuter, -4.1);
            paintBaton(p, angle, inner, BatonOuter, 4.1);
        } else {
            paintBaton(p, angle, inner, BatonOuter);
        }
    }
}

void paintMaker(QPainter &p)
{
    // The maker's applied chevron below twelve.
    QPainterPath chevron;
    const QPointF c = Pivot + QPointF(0, -50);
    chevron.moveTo(c + QPointF(-7, -4));
    chevron.lineTo(c + QPointF(-4, -4));
    chevron.lineTo(c + QPointF(0, 2.2));
    chevron.lineTo(c + QPointF(4, -4));
    chevron.lineTo(c + QPointF(7, -4));
    chevron.lineTo(c + QPointF(0, 5.5));
    chevron.closeSubpath();
    // The shadow is the same outline moved slightly and must be filled before the chevron that
    // partly covers it.
    p.fillPath(chevron.translated(0.6, 0.9), QColor(0, 0, 0, 60));
    QLinearGradient g(c + QPointF(-7, -4), c + QPointF(7, 5));
    g.setColorAt(0, grey(250));
    g.setColorAt(0.5, grey(130));
    g.setColorAt(1, grey(225));
    p.fillPath(chevron, g);
    p.setPen(QPen(QColor(30, 30, 35, 160), 0.35));
    p.setBrush(Qt::NoBrush);
    p.drawPath(chevron);
    // A printed hairline underneath.
    p.setPen(QPen(QColor(30, 30, 34, 180), 0.6));
    p.drawLine(c + QPointF(-9, 10), c + QPointF(9, 10));
}

void paintWindows(QPainter &p)
{
    for (const QRect &w : {WeekdayWindow, DayWindow}) {
        // Three nested rectangles are filled from the largest to the smallest, each leaving a 1
        // pixel frame of the one before. render later overwrites the innermost area, so its exact
        // size has to match the window rectangles.
        const QRectF r(w);
        // Polished bevel of the aperture, then its dark edge, then the disc behind.
        QLinearGradient bevel(0, r.top() - 2, 0, r.bottom() + 2);
        bevel.setColorAt(0, grey(120));
        bevel.setColorAt(1, grey(240));
        p.fillRect(r.adjusted(-2, -2, 2, 2), bevel);
        p.fillRect(r.adjusted(-1, -1, 1, 1), QColor(28, 28, 32));
        p.fillRect(r, QColor::fromRgb(WindowColour));
    }
}

// Leaves its pen and brush set on the painter. paintCrystal, which follows, uses only fillPath
// with brushes of its own and is not affected.
void paintPivot(QPainter &p)
{
    QRadialGradient g(Pivot + QPointF(-0.6, -0.6), 3);
    g.setColorAt(0, grey(140));
    g.setColorAt(1, grey(40));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(Pivot, 2.2, 2.2);
}

// The crescent is what remains of one disc after removing a slightly larger one shifted by (7, 9).
// The shift is about 11.4 pixels long, so the sliver is nearly 11 pixels wide at the upper left
// and vanishes on the opposite side.
void paintCrystal(QPainter &p)
{
    // Reflections on the sapphire: a crescent along the upper left and a faint broad glare.
    QPainterPath crescent =
        disc(Pivot, BezelInner - 0.5).subtracted(disc(Pivot + QPointF(7, 9), BezelInner));
    QLinearGradient cg(Pivot + QPointF(-90, -90), Pivot + QPointF(20, 20));
    cg.setColorAt(0, QColor(255, 255, 255, 80));
    cg.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillPath(crescent, cg);

    // The glare stays inside the ring of indices: over them it would read as uneven lacquer.
    QPainterPath glare;
    glare.moveTo(Pivot + QPointF(-86, -14));
    glare.cubicTo(Pivot + QPointF(-70, -72), Pivot + QPointF(-20, -92), Pivot + QPointF(34, -84));
    glare.cubicTo(Pivot + QPointF(-10, -66), Pivot + QPointF(-60, -42), Pivot + QPointF(-86, -14));
    QLinearGradient gg(Pivot + QPointF(-80, -80), Pivot + QPointF(0, 0));
    gg.setColorAt(0, QColor(255, 255, 255, 34));
    gg.setColorAt(1, QColor(255, 255, 255, 0));
    // The glare is cut at radius 90 - 2 = 88, just short of where the longest indices begin.
    p.fillPath(glare.intersected(disc(Pivot, BatonInner - 2)), gg);
}

} // namespace

// Lays down the layers from back to front; a call may only be moved if nothing it overlaps changes
// place with it. Lugs, pushers and crown come before the case because it covers their inner ends,
// and the indices follow the track and registers they must lie on. The crystal is last, so its
// reflections fall on everything inside the bezel.
void paint(QPainter &p)
{
    paintBackground(p);
    castShadow(p, silhouette(true), QPointF(4, 8), 7, 150);
    paintStrap(p, true);
    paintStrap(p, false);
    {
        // The case and lugs shade the strap ends right under them.
        p.save();
        QPainterPath straps;
        straps.addRect(strapRect(true));
        straps.addRect(strapRect(false));
        // Limits the second shadow to the straps. Unclipped, it would darken the background again,
        // which already has its own shadow from the first call.
        p.setClipPath(straps);
        castShadow(p, silhouette(false), QPointF(1.5, 4), 4, 200);
        p.restore();
    }
    paintLugs(p);
    paintPusher(p, 50);
    paintPusher(p, 130);
    paintCrown(p);
    // Falls on the lugs, pushers and crown already painted, which sets them behind the case.
    castShadow(p, disc(Pivot, CaseRadius), QPointF(0.5, 1.5), 2, 120);
    paintCase(p);
    paintBezel(p);
    paintFlange(p);
    paintDialBase(p);
    paintTrack(p);
    for (const Register *r : {&ThreeRegister, &SixRegister, &NineRegister})
        paintRegister(p, *r);
    paintIndices(p);
    paintMaker(p);
    paintWindows(p);
    paintPivot(p);
    paintCrystal(p);
}

// The order of the stages matters: blending needs full colour, so it precedes quantise, and the
// windows are written last so that nothing can tint them.
QImage render()
{
    QImage rgb = renderSupersampled(QSize(Width, Height), Supersample, paint);
    // Shallow depth of field: the strap ends curve away out of focus.
    const QImage soft = blurred(rgb, 2);
    constexpr int FocusFalloff = 90;
    for (int y = 0; y < Height; ++y) {
        // Distance in rows to the nearer of the top and bottom edges, 0 on the outermost row at
        // either end.
        const int fromEdge = std::min(y, Height - 1 - y);
        const double t = std::clamp(1.0 - double(fromEdge) / FocusFalloff, 0.0, 1.0);
        if (t <= 0)
            continue;
        auto *dst = reinterpret_cast<QRgb *>(rgb.scanLine(y));
        const auto *src = reinterpret_cast<const QRgb *>(soft.constScanLine(y));
        // Squaring makes the blur fade in gently: the edge row uses the soft image alone, 45 rows
        // in t is 0.5 and the weight 0.25, and from row 90 inwards the sharp image stays
        // untouched.
        const double w = t * t;
        for (int x = 0; x < Width; ++x) {
            auto blend = [w](int a, int b) { return int(std::lround(a + (b - a) * w)); };
            dst[x] = qRgb(blend(qRed(dst[x]), qRed(src[x])), blend(qGreen(dst[x]), qGreen(src[x])),
                          blend(qBlue(dst[x]), qBlue(src[x])));
        }
    }
    // 72 dpi, written explicitly so the header never depends on the machine.
    rgb.setDotsPerMeterX(2835);
    // 72 dots per 0.0254 metres is 2834.6, rounded up to 2835.
    rgb.setDotsPerMeterY(2835);

    PaletteOptions options;
    options.size = 256;
    // By the contract in palette.h these entries survive refinement unchanged, so pure white, pure
    // black and the window colour are there exactly.
    options.reserved = {WindowColour, qRgb(255, 255, 255), qRgb(0, 0, 0)};
    // Keeps ordinary pixels from snapping to the window colour, so that its index can be kept for
    // the windows alone.
    options.exclusive = {WindowColour};
    QImage indexed = quantise(rgb, options);

    // The index is looked up because setPixel on an indexed image takes a table position, not a
    // colour. The lookup relies on WindowColour being reserved above; for an absent colour it
    // would yield -1. QRect's bottom and right are the last pixels inside, hence the inclusive
    // loops, which also wipe out any crystal reflection or blur in the windows.
    const int window = int(indexed.colorTable().indexOf(WindowColour));
    for (const QRect &w : {WeekdayWindow, DayWindow})
        for (int y = w.top(); y <= w.bottom(); ++y)
            for (int x = w.left(); x <= w.right(); ++x)
                indexed.setPixel(x, y, uint(window));
    return indexed;
}

} // namespace orvanta::artwork::face
