/*
 * Hands each segment to rasterizeSegment and stores one opaque colour per reported pixel.
 */
#include "clock/drawing/handpaint.h"

#include <QRgb>

namespace orvanta {

void drawHandSegments(uchar *face, qsizetype stride, const PixelBounds &clip,
                      const HandSegments &segments)
{
    for (const HandSegment &s : segments) {
        const QRgb colour = qRgb(s.PenColor.red, s.PenColor.green, s.PenColor.blue);
        rasterizeSegment(s, clip, [&](int x, int y) {
            // The stride counts bytes, so the row offset is added before the cast.
            reinterpret_cast<QRgb *>(face + y * stride)[x] = colour;
        });
    }
}

} // namespace orvanta
