#pragma once

#include <QImage>
#include <QColor>
#include <QPointF>
#include <QSize>

#include <functional>

class QPainter;

namespace orvanta::artwork {

// Paints at `factor` times the target resolution and box-averages back down.
// The painter given to `paint` already works in target pixels.
QImage renderSupersampled(QSize size, int factor, const std::function<void(QPainter &)> &paint);

// Exact average of each factor x factor block; opaque result.
QImage boxDownscale(const QImage &image, int factor);

// Three box passes, close to a gaussian; works on the alpha of a premultiplied image.
void blurAlpha(QImage &image, int radius);

// The same blur on the colour of an opaque image.
QImage blurred(const QImage &image, int radius);

// Stable integer hash, so textures come out the same on every run.
quint32 hash(quint32 x, quint32 y, quint32 seed);
double hashUnit(quint32 x, quint32 y, quint32 seed);

// Smooth value noise in [0, 1], `cell` pixels per lattice step.
double valueNoise(double x, double y, double cell, quint32 seed);

QColor mix(const QColor &a, const QColor &b, double t);

// Tiny deterministic generator for scattering details such as hairlines.
class Lcg
{
public:
    explicit Lcg(quint64 seed)
        : m_state(seed)
    {
    }
    double next();

private:
    quint64 m_state;
};

} // namespace orvanta::artwork
