#pragma once

#include "clock/dial/handraster.h"

#include <QPoint>
#include <QRect>

#include <climits>
#include <utility>

// What the tests need to look at a hand's pixels whole; the program only ever draws them clipped
// to the area it repaints.
namespace orvanta::testing {

// Every pixel, as far as the coordinates reach.
inline constexpr PixelBounds kUnclipped{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};

// Calls plot(x, y) once or more for each pixel of the segment.
template<typename Plot>
void rasterizeWhole(const HandSegment &s, Plot &&plot)
{
    rasterizeSegment(s, kUnclipped, std::forward<Plot>(plot));
}

// The pixels a segment may cover, as a rectangle.
inline QRect segmentRect(const HandSegment &s)
{
    const PixelBounds b = segmentBounds(s);
    return QRect(QPoint(b.left, b.top), QPoint(b.right, b.bottom));
}

} // namespace orvanta::testing
