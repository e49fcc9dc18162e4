#pragma once

#include "clock/dial/dial.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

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

// Every pixel rasterizeSegment may plot for this segment lies inside these bounds.
inline PixelBounds segmentBounds(const HandSegment &s)
{
    const std::int32_t margin = s.PenWidth / 2;
    return {std::min(s.From.x, s.To.x) - margin, std::min(s.From.y, s.To.y) - margin,
            std::max(s.From.x, s.To.x) + margin, std::max(s.From.y, s.To.y) + margin};
}

// Calls plot(x, y) once or more for each pixel of the segment that lies inside `clip`. Work is
// spent only on the part of the segment inside `clip`, so a repaint of a small area stays cheap.
template<typename Plot>
void rasterizeSegment(const HandSegment &s, const PixelBounds &clip, Plot &&plot)
{
    const PixelBounds bounds = segmentBounds(s);
    if (bounds.right < clip.left || bounds.left > clip.right || bounds.bottom < clip.top
        || bounds.top > clip.bottom)
        return;
    // Walked step by step along the longer axis; each step looks at a few pixels across it, around
    // the line through the ends. Only the steps whose place along falls inside the clip are taken.
    const std::int64_t dx = std::int64_t(s.To.x) - s.From.x;
    const std::int64_t dy = std::int64_t(s.To.y) - s.From.y;
    const bool alongX = std::abs(dx) >= std::abs(dy);
    const std::int64_t steps = alongX ? std::abs(dx) : std::abs(dy);
    const std::int64_t across = alongX ? std::abs(dy) : std::abs(dx);
    const std::int64_t majorStart = alongX ? s.From.x : s.From.y;
    const std::int64_t minorStart = alongX ? s.From.y : s.From.x;
    const std::int64_t majorDirection = (alongX ? dx : dy) < 0 ? -1 : 1;
    const std::int64_t minorDirection = (alongX ? dy : dx) < 0 ? -1 : 1;
    const std::int64_t majorLow = alongX ? clip.left : clip.top;
    const std::int64_t majorHigh = alongX ? clip.right : clip.bottom;
    const std::int64_t minorLow = alongX ? clip.top : clip.left;
    const std::int64_t minorHigh = alongX ? clip.bottom : clip.right;

    // The line across at step i of the segment, rounded to the nearest, halves towards the start:
    // for a one-pixel hand that is Bresenham's line, both ends included.
    const auto lineAt = [&](std::int64_t i) {
        return steps > 0
                   ? minorStart + minorDirection * ((2 * i * across + steps - 1) / (2 * steps))
                   : minorStart;
    };

    const bool thin = s.PenWidth <= 1;
    // A thick hand: every pixel within half its width of the segment, which gives it round ends.
    // Its pixels lie at most the half width times length / steps across from the line (plus the
    // half pixel the line is rounded by), and reach past the ends by up to the half width.
    const double radius = s.PenWidth / 2.0;
    const double length = std::sqrt(double(dx * dx + dy * dy));
    const std::int64_t reach =
        thin ? 0 : std::int64_t(std::floor(radius * (steps > 0 ? length / steps : 1.0) + 0.5));
    const std::int64_t overhang = thin ? 0 : std::int64_t(std::ceil(radius));
    // Exact in integers: twice the distance, squared, against the width squared. Window
    // coordinates (below 2^15) keep every product inside 64 bits.
    const std::int64_t lengthSquared = dx * dx + dy * dy;
    const std::uint64_t widthSquared = std::uint64_t(s.PenWidth) * std::uint64_t(s.PenWidth);
    const auto within = [&](std::int64_t px, std::int64_t py) {
        const std::int64_t rx = px - s.From.x, ry = py - s.From.y;
        const std::int64_t along = rx * dx + ry * dy;
        if (lengthSquared == 0 || along <= 0) // nearest to the first end
            return 4 * std::uint64_t(rx * rx + ry * ry) <= widthSquared;
        if (along >= lengthSquared) { // nearest to the last end
            const std::int64_t ex = px - s.To.x, ey = py - s.To.y;
            return 4 * std::uint64_t(ex * ex + ey * ey) <= widthSquared;
        }
        // Beside the segment: the distance is |cross| / length.
        const std::uint64_t cross = std::uint64_t(std::abs(rx * dy - ry * dx));
        return 4 * cross * cross <= widthSquared * std::uint64_t(lengthSquared);
    };

    const std::int64_t first =
        std::max(-overhang, majorDirection > 0 ? majorLow - majorStart : majorStart - majorHigh);
    const std::int64_t last = std::min(
        steps + overhang, majorDirection > 0 ? majorHigh - majorStart : majorStart - majorLow);
    for (std::int64_t step = first; step <= last; ++step) {
        const std::int64_t major = majorStart + majorDirection * step;
        const std::int64_t centre = lineAt(std::clamp<std::int64_t>(step, 0, steps));
        const std::int64_t low = std::max(centre - reach, minorLow);
        const std::int64_t high = std::min(centre + reach, minorHigh);
        for (std::int64_t minor = low; minor <= high; ++minor) {
            const std::int64_t px = alongX ? major : minor;
            const std::int64_t py = alongX ? minor : major;
            if (thin || within(px, py))
                plot(static_cast<std::int32_t>(px), static_cast<std::int32_t>(py));
        }
    }
}

} // namespace orvanta
