#pragma once

#include "dial.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <utility>

// Turns a hand segment into pixels without antialiasing: a width of 1 is a one-pixel line, a
// width of 3 every pixel whose centre lies within 1.5 pixels of the segment, which gives it round
// ends. Kept free of any toolkit so the clock can draw its hands straight into its frame buffer.
namespace orvanta {

struct PixelBounds
{
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = -1; // inclusive; right < left means empty
    std::int32_t bottom = -1;
};

// Every pixel RasterizeSegment may plot for this segment lies inside these bounds.
inline PixelBounds SegmentBounds(const HandSegment &s)
{
    const std::int32_t margin = s.PenWidth / 2;
    return {std::min(s.From.x, s.To.x) - margin, std::min(s.From.y, s.To.y) - margin,
            std::max(s.From.x, s.To.x) + margin, std::max(s.From.y, s.To.y) + margin};
}

// Every pixel, as far as the coordinates reach.
inline constexpr PixelBounds kUnclipped{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};

// Calls plot(x, y) once or more for each pixel of the segment that lies inside `clip`. Work is
// spent only on the part of the segment inside `clip`, so a repaint of a small area stays cheap.
template<typename Plot>
void RasterizeSegment(const HandSegment &s, const PixelBounds &clip, Plot &&plot)
{
    const PixelBounds bounds = SegmentBounds(s);
    if (bounds.right < clip.left || bounds.left > clip.right || bounds.bottom < clip.top
        || bounds.top > clip.bottom)
        return;
    const std::int32_t dx = s.To.x - s.From.x;
    const std::int32_t dy = s.To.y - s.From.y;
    const std::int32_t steps = std::max(std::abs(dx), std::abs(dy));
    if (s.PenWidth <= 1) {
        // Bresenham's line, both end points included: one pixel per step along the longer axis,
        // the other coordinate rounded to the nearest, halves towards the start. Computed for each
        // step, so only the steps inside the clip cost anything.
        const std::int64_t adx = std::abs(std::int64_t(dx)), ady = std::abs(std::int64_t(dy));
        const bool alongX = adx >= ady;
        const std::int64_t longer = alongX ? adx : ady, shorter = alongX ? ady : adx;
        const std::int64_t majorStart = alongX ? s.From.x : s.From.y;
        const std::int64_t minorStart = alongX ? s.From.y : s.From.x;
        const std::int64_t majorDirection = (alongX ? dx : dy) < 0 ? -1 : 1;
        const std::int64_t minorDirection = (alongX ? dy : dx) < 0 ? -1 : 1;
        const std::int64_t majorLow = alongX ? clip.left : clip.top;
        const std::int64_t majorHigh = alongX ? clip.right : clip.bottom;
        const std::int64_t minorLow = alongX ? clip.top : clip.left;
        const std::int64_t minorHigh = alongX ? clip.bottom : clip.right;
        const std::int64_t first = std::max<std::int64_t>(
            0, majorDirection > 0 ? majorLow - majorStart : majorStart - majorHigh);
        const std::int64_t last = std::min<std::int64_t>(
            longer, majorDirection > 0 ? majorHigh - majorStart : majorStart - majorLow);
        for (std::int64_t step = first; step <= last; ++step) {
            const std::int64_t across = longer > 0 ? (2 * step * shorter + longer - 1) / (2 * longer) : 0;
            const std::int64_t major = majorStart + majorDirection * step;
            const std::int64_t minor = minorStart + minorDirection * across;
            if (minor < minorLow || minor > minorHigh)
                continue;
            plot(static_cast<std::int32_t>(alongX ? major : minor), static_cast<std::int32_t>(alongX ? minor : major));
        }
        return;
    }

    const double radius = s.PenWidth / 2.0;
    const double length = std::sqrt(double(dx) * dx + double(dy) * dy);
    // Pixels within `radius` of the segment, found column by column (or row by row) along its
    // longer axis; the ends add the pixels within `radius` of each end point.
    // Exact in integers: twice the distance, squared, against the width squared. Window
    // coordinates (below 2^15) keep every product inside 64 bits.
    const std::int64_t ldx = dx, ldy = dy;
    const std::int64_t lengthSquared = ldx * ldx + ldy * ldy;
    const std::uint64_t widthSquared = std::uint64_t(s.PenWidth) * std::uint64_t(s.PenWidth);
    const auto within = [&](std::int32_t px, std::int32_t py) {
        const std::int64_t rx = std::int64_t(px) - s.From.x, ry = std::int64_t(py) - s.From.y;
        const std::int64_t along = rx * ldx + ry * ldy;
        if (lengthSquared == 0 || along <= 0) // nearest to the first end
            return 4 * std::uint64_t(rx * rx + ry * ry) <= widthSquared;
        if (along >= lengthSquared) { // nearest to the last end
            const std::int64_t ex = std::int64_t(px) - s.To.x, ey = std::int64_t(py) - s.To.y;
            return 4 * std::uint64_t(ex * ex + ey * ey) <= widthSquared;
        }
        // Beside the segment: the distance is |cross| / length.
        const std::int64_t cross = rx * ldy - ry * ldx;
        const std::uint64_t crossSquared = std::uint64_t(cross < 0 ? -cross : cross) * std::uint64_t(cross < 0 ? -cross : cross);
        return 4 * crossSquared <= widthSquared * std::uint64_t(lengthSquared);
    };
    // Across the longer axis the band is radius × length / steps wide on either side of the ideal
    // line, and the rounded centre is at most half a pixel off it.
    const double halfBand = radius * (steps > 0 ? length / steps : 1.0);
    const std::int32_t reach = static_cast<std::int32_t>(std::floor(halfBand + 0.5));
    const bool alongX = std::abs(dx) >= std::abs(dy);
    const std::int32_t direction = (alongX ? dx : dy) < 0 ? -1 : 1;
    const std::int32_t start = alongX ? s.From.x : s.From.y;
    const std::int32_t minorLow = alongX ? clip.top : clip.left;
    const std::int32_t minorHigh = alongX ? clip.bottom : clip.right;
    // Only the steps whose position along the major axis falls inside the clip.
    const std::int64_t majorLow = alongX ? clip.left : clip.top;
    const std::int64_t majorHigh = alongX ? clip.right : clip.bottom;
    const std::int64_t first = std::max<std::int64_t>(
        -static_cast<std::int32_t>(std::ceil(radius)),
        direction > 0 ? majorLow - start : start - majorHigh);
    const std::int64_t last = std::min<std::int64_t>(
        steps + static_cast<std::int32_t>(std::ceil(radius)),
        direction > 0 ? majorHigh - start : start - majorLow);
    // The ideal line across the major axis at step i of the segment, rounded to the nearest.
    const std::int64_t minorStart = alongX ? s.From.y : s.From.x;
    const std::int64_t minorDelta = alongX ? dy : dx;
    const auto nearestAcross = [&](std::int64_t i) {
        if (steps == 0)
            return static_cast<std::int32_t>(minorStart);
        const std::int64_t numerator = 2 * i * minorDelta + steps;
        const std::int64_t denominator = 2 * std::int64_t(steps);
        const std::int64_t floored = numerator / denominator - (numerator % denominator < 0 ? 1 : 0);
        return static_cast<std::int32_t>(minorStart + floored);
    };
    for (std::int64_t step = first; step <= last; ++step) {
        const auto i = static_cast<std::int32_t>(step);
        // Position along the major axis, and the segment's ideal minor coordinate there.
        const std::int32_t major = start + direction * i;
        const std::int32_t centre = nearestAcross(std::clamp<std::int64_t>(i, 0, steps));
        const std::int32_t low = std::max(centre - reach, minorLow);
        const std::int32_t high = std::min(centre + reach, minorHigh);
        for (std::int32_t minor = low; minor <= high; ++minor) {
            const std::int32_t px = alongX ? major : minor;
            const std::int32_t py = alongX ? minor : major;
            if (within(px, py))
                plot(px, py);
        }
    }
}

// Calls plot(x, y) once or more for each pixel of the segment.
template<typename Plot>
void RasterizeSegment(const HandSegment &s, Plot &&plot)
{
    RasterizeSegment(s, kUnclipped, std::forward<Plot>(plot));
}

} // namespace orvanta
