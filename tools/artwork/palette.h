#pragma once

#include <QImage>
#include <QList>

namespace orvanta::artwork {

struct PaletteOptions
{
    int size = 256;
    // Always in the palette, first and in this order, and never moved by refinement.
    QList<QRgb> reserved;
    // Reserved entries that ordinary pixels may not snap to (painted explicitly later).
    QList<QRgb> exclusive;
    // Ordered-dither strength in 8-bit levels; 0 for none.
    double dither = 0;
};

// Median cut on the image's colours, polished with a few k-means rounds,
// then every pixel mapped to its nearest entry. Fully deterministic.
QImage quantise(const QImage &image, const PaletteOptions &options);

} // namespace orvanta::artwork
