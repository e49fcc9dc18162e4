/*
 * Supplies the pixel work behind the artwork: painting oversized and averaging down, blurring,
 * repeatable noise and colour mixing. renderSupersampled hands its large image to boxDownscale,
 * while blurAlpha and blurred unpack pixels into float planes and run boxPass over them in both
 * directions. valueNoise builds on hashUnit, which builds on hash. No state is kept between calls
 * except inside an Lcg object, so equal arguments and seeds give equal results.
 */
#include "tools/artwork/raster.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvanta::artwork {

QImage renderSupersampled(QSize size, int factor, const std::function<void(QPainter &)> &paint)
{
    QImage big(size * factor, QImage::Format_ARGB32_Premultiplied);
    // The black base makes the image opaque; boxDownscale ignores alpha, so unpainted areas must
    // already hold a real colour.
    big.fill(Qt::black);
    {
        // The inner scope ends the painter before boxDownscale reads the pixels.
        QPainter p(&big);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        p.scale(factor, factor);
        paint(p);
    }
    return boxDownscale(big, factor);
}

QImage boxDownscale(const QImage &source, int factor)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Whole blocks only: a width of 10 with factor 4 gives 2, and the last two columns are
    // dropped. factor must be at least 1.
    const int w = image.width() / factor;
    const int h = image.height() / factor;
    const int area = factor * factor;
    QImage out(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            int r = 0, g = 0, b = 0;
            for (int sy = 0; sy < factor; ++sy) {
                const auto *src =
                    reinterpret_cast<const QRgb *>(image.constScanLine(y * factor + sy));
                for (int sx = 0; sx < factor; ++sx) {
                    const QRgb c = src[x * factor + sx];
                    r += qRed(c);
                    g += qGreen(c);
                    b += qBlue(c);
                }
            }
            // Round to nearest rather than truncate, or everything drifts darker.
            dst[x] = qRgb((r + area / 2) / area, (g + area / 2) / area, (b + area / 2) / area);
        }
    }
    return out;
}

namespace {

// Slides a mean along each row or column, adding one sample and dropping one per step. Samples
// beyond the ends repeat the edge value, so radius 1 turns 0, 0, 9, 0 into 0, 3, 3, 3.
void boxPass(std::vector<float> &data, int w, int h, int radius, bool horizontal)
{
    std::vector<float> line;
    const int n = horizontal ? w : h;
    const int lines = horizontal ? h : w;
    line.resize(n);
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> float & { return horizontal ? data[l * w + i] : data[i * w + l]; };
        // The line is copied first because results overwrite data while the window still needs the
        // old values.
        for (int i = 0; i < n; ++i)
            line[i] = at(i);
        double sum = 0;
        for (int i = -radius; i <= radius; ++i)
            sum += line[std::clamp(i, 0, n - 1)];
        for (int i = 0; i < n; ++i) {
            at(i) = float(sum / (2 * radius + 1));
            sum += line[std::clamp(i + radius + 1, 0, n - 1)];
            sum -= line[std::clamp(i - radius, 0, n - 1)];
        }
    }
}

} // namespace

// Only alpha survives: the colour is replaced by black, which is valid premultiplied at whatever
// alpha results.
void blurAlpha(QImage &image, int radius)
{
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width();
    const int h = image.height();
    std::vector<float> alpha(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            alpha[y * w + x] = float(qAlpha(row[x]));
    }
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(alpha, w, h, radius, true);
        boxPass(alpha, w, h, radius, false);
    }
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = qRgba(0, 0, 0, std::clamp(int(std::lround(alpha[y * w + x])), 0, 255));
    }
}

QImage blurred(const QImage &source, int radius)
{
    QImage image = source.convertToFormat(QImage::Format_RGB32);
    const int w = image.width();
    const int h = image.height();
    std::vector<float> channels[3];
    for (auto &c : channels)
        c.resize(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            channels[0][y * w + x] = float(qRed(row[x]));
            channels[1][y * w + x] = float(qGreen(row[x]));
            channels[2][y * w + x] = float(qBlue(row[x]));
        }
    }
    for (auto &c : channels) {
        for (int pass = 0; pass < 3; ++pass) {
            boxPass(c, w, h, radius, true);
            boxPass(c, w, h, radius, false);
        }
    }
    auto level = [](float v) { return std::clamp(int(std::lround(v)), 0, 255); };
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = qRgb(level(channels[0][y * w + x]), level(channels[1][y * w + x]),
                          level(channels[2][y * w + x]));
    }
    return image;
}

// Unsigned arithmetic wraps modulo 2^32 by definition, so overflow is part of the mixing. x goes
// in before the rotation and y after it, which keeps the two coordinates from being
// interchangeable.
quint32 hash(quint32 x, quint32 y, quint32 seed)
{
    quint32 h = seed * 0x9E3779B9u;
    h ^= x * 0x85EBCA6Bu;
    h = (h << 13) | (h >> 19);
    h ^= y * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

// Dividing by 2^32 gives a value from 0 up to but not including 1.
double hashUnit(quint32 x, quint32 y, quint32 seed)
{
    return hash(x, y, seed) / 4294967296.0;
}

double valueNoise(double x, double y, double cell, quint32 seed)
{
    const double fx = x / cell;
    const double fy = y / cell;
    const double ix = std::floor(fx);
    const double iy = std::floor(fy);
    const double tx = fx - ix;
    const double ty = fy - iy;
    // These weights have zero slope at the lattice points, which hides the cell edges. With x = 9
    // and cell = 6, fx is 1.5, tx is 0.5 and sx is 0.25 * 2 = 0.5.
    const double sx = tx * tx * (3 - 2 * tx);
    const double sy = ty * ty * (3 - 2 * ty);
    // Offset keeps lattice coordinates positive for the unsigned hash.
    const auto cx = quint32(qint64(ix) + 100000);
    const auto cy = quint32(qint64(iy) + 100000);
    const double a = hashUnit(cx, cy, seed);
    const double b = hashUnit(cx + 1, cy, seed);
    const double c = hashUnit(cx, cy + 1, seed);
    const double d = hashUnit(cx + 1, cy + 1, seed);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Interpolates linearly, alpha included. t is not clamped: 0 gives a, 1 gives b, and callers keep
// it between.
QColor mix(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

double Lcg::next()
{
    // The state wraps modulo 2^64. Its top 53 bits, as many as a double holds exactly, are divided
    // by 2^53, giving a value in [0, 1).
    m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
    return double(m_state >> 11) / 9007199254740992.0;
}

} // namespace orvanta::artwork
