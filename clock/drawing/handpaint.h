#pragma once

#include "clock/dial/dial.h"

class QImage;
class QPoint;
class QRect;
class QRegion;

namespace orvanta {

// The pixels a segment covers, as a few rectangles along it: tighter than its bounds when it is
// slanted.
QRegion segmentCover(const HandSegment &segment);

// Draws the segments in order, solid, without antialiasing, into an RGB32 image whose pixel
// p + origin shows face pixel p, touching only the pixels that show `shown`.
void drawHandSegments(QImage &image, const HandSegments &segments, const QRect &shown,
                      const QPoint &origin);

} // namespace orvanta
