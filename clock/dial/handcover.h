#pragma once

#include "clock/dial/dial.h"
#include "clock/dial/handraster.h"

#include <vector>

namespace orvanta {

// What a tick must draw again: the pixels a hand left and the pixels it came to, as a few
// rectangles laid along each segment, and their union as disjoint rectangles in bands of rows,
// as the window system takes them. No pixel is drawn or sent twice. The lists are kept from tick
// to tick, so that after the first a tick allocates nothing.
class HandCover
{
public:
    // Forgets what was added.
    void clear() { m_pieces.clear(); }
    // Lays the cover of `segment` to what is to be drawn again.
    void add(const HandSegment &segment);
    // The union of what was added, cut to `width` x `height`, as disjoint rectangles from the
    // top down, each band of rows from the left; bands of the same columns are merged.
    const std::vector<PixelBounds> &unite(int width, int height);

private:
    std::vector<PixelBounds> m_pieces;
    std::vector<PixelBounds> m_cut;
    std::vector<PixelBounds> m_runs;
    std::vector<PixelBounds> m_united;
    std::vector<int> m_edges;
};

// The pixels a segment covers, as a few rectangles along it (pieces of 32 pixels along its longer
// axis): tighter than its bounds when it is slanted. Appended to `out`.
void coverSegment(const HandSegment &segment, std::vector<PixelBounds> &out);

} // namespace orvanta
