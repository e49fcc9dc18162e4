#pragma once

#include "clock/dial/dial.h"
#include "clock/dial/handraster.h"

#include <QtGlobal>

namespace orvanta {

// Draws the segments in order, solid, without antialiasing, into 32-bit pixels where face pixel
// (x, y) lies at face + y * stride + x * 4, touching only the pixels inside `clip`.
void drawHandSegments(uchar *face, qsizetype stride, const PixelBounds &clip,
                      const HandSegments &segments);

} // namespace orvanta
