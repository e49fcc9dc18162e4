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
    const auto inside = [&](std::int32_t x, std::int32_t y) {
        return x >= clip.left && x <= clip.right && y >= clip.top && y <= clip.bottom;
    };
    const std::int32_t dx = s.To.x - s.From.x;
    const std::int32_t dy = s.To.y - s.From.y;
    const std::int32_t steps = std::max(std::abs(dx), std::abs(dy));
    if (s.PenWidth <= 1) {
        // Bresenham's walk, both end points included.
        std::int32_t x = s.From.x, y = s.From.y;
        const std::int32_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
        const std::int32_t adx = std::abs(dx), ady = std::abs(dy);
        std::int32_t error = adx - ady;
        for (;;) {
            if (inside(x, y))
                plot(x, y);
            if (x == s.To.x && y == s.To.y)
                break;
            const std::int32_t twice = 2 * error;
            if (twice > -ady) {
                error -= ady;
                x += sx;
            }
            if (twice < adx) {
                error += adx;
                y += sy;
            }
        }
        return;
    }

    const double radius = s.PenWidth / 2.0;
    const double length = std::sqrt(double(dx) * dx + double(dy) * dy);
    // Pixels within `radius` of the segment, found column by column (or row by row) along its
    // longer axis; the ends add the pixels within `radius` of each end point.
    const auto within = [&](std::int32_t px, std::int32_t py) {
        const double rx = px - s.From.x, ry = py - s.From.y;
        double t = length > 0 ? (rx * dx + ry * dy) / (length * length) : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        const double ex = rx - t * dx, ey = ry - t * dy;
        return ex * ex + ey * ey <= radius * radius + 1e-9;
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
    for (std::int64_t step = first; step <= last; ++step) {
        const auto i = static_cast<std::int32_t>(step);
        // Position along the major axis, and the segment's ideal minor coordinate there.
        const std::int32_t major = start + direction * i;
        const double t = steps > 0 ? std::clamp(double(i) / steps, 0.0, 1.0) : 0.0;
        const std::int32_t centre = static_cast<std::int32_t>(std::lround(alongX ? s.From.y + t * dy : s.From.x + t * dx));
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
