#include "clock/dial/handcover.h"

#include <algorithm>
#include <cstdint>

namespace orvanta {

void coverSegment(const HandSegment &segment, std::vector<PixelBounds> &out)
{
    // Short enough that a slanted hand's pieces hold little besides the hand, long enough that a
    // hand is a handful of rectangles for the paint and the window system to go through.
    constexpr std::int64_t kPieceLength = 32;
    const PixelBounds b = segmentBounds(segment);
    const bool alongX = b.right - b.left >= b.bottom - b.top;
    const std::int64_t fromMajor = alongX ? segment.From.x : segment.From.y;
    const std::int64_t toMajor = alongX ? segment.To.x : segment.To.y;
    const std::int64_t fromMinor = alongX ? segment.From.y : segment.From.x;
    const std::int64_t toMinor = alongX ? segment.To.y : segment.To.x;
    const std::int64_t majorLow = alongX ? b.left : b.top, majorHigh = alongX ? b.right : b.bottom;
    const std::int64_t minorLow = alongX ? b.top : b.left, minorHigh = alongX ? b.bottom : b.right;
    // A pixel of the segment lies less than this far across from the line through its ends, at
    // the same place along: half a pixel of rounding for a thin hand, the half width stretched by
    // the slant (at most 1.5 x sqrt 2) for a thick one; past the ends, within the end's reach.
    const std::int64_t margin = segment.PenWidth <= 1 ? 1 : segment.PenWidth;
    // Where the line is across at `major`, rounded outwards by `direction`.
    const auto acrossAt = [&](std::int64_t major, int direction) {
        major = std::clamp(major, std::min(fromMajor, toMajor), std::max(fromMajor, toMajor));
        if (toMajor == fromMajor)
            return fromMinor;
        const std::int64_t numerator = (major - fromMajor) * (toMinor - fromMinor);
        const std::int64_t denominator = toMajor - fromMajor;
        std::int64_t quotient = numerator / denominator;
        if (numerator % denominator != 0
            && ((numerator < 0) != (denominator < 0)) == (direction < 0))
            quotient += direction;
        return fromMinor + quotient;
    };
    for (std::int64_t start = majorLow; start <= majorHigh; start += kPieceLength) {
        const std::int64_t end = std::min(start + kPieceLength - 1, majorHigh);
        const std::int64_t low =
            std::max(minorLow, std::min(acrossAt(start, -1), acrossAt(end, -1)) - margin);
        const std::int64_t high =
            std::min(minorHigh, std::max(acrossAt(start, 1), acrossAt(end, 1)) + margin);
        if (alongX)
            out.push_back(
                {std::int32_t(start), std::int32_t(low), std::int32_t(end), std::int32_t(high)});
        else
            out.push_back(
                {std::int32_t(low), std::int32_t(start), std::int32_t(high), std::int32_t(end)});
    }
}

void HandCover::add(const HandSegment &segment)
{
    coverSegment(segment, m_pieces);
}

const std::vector<PixelBounds> &HandCover::unite(int width, int height)
{
    m_cut.clear();
    m_edges.clear();
    m_united.clear();
    for (const PixelBounds &piece : m_pieces) {
        const PixelBounds r{std::max(piece.left, 0), std::max(piece.top, 0),
                            std::min(piece.right, width - 1), std::min(piece.bottom, height - 1)};
        if (r.left <= r.right && r.top <= r.bottom) {
            m_cut.push_back(r);
            m_edges.push_back(r.top);
            m_edges.push_back(r.bottom + 1);
        }
    }
    std::sort(m_edges.begin(), m_edges.end());
    m_edges.erase(std::unique(m_edges.begin(), m_edges.end()), m_edges.end());
    // Each band lies between two neighbouring edges: every piece covers it whole or not at all.
    std::size_t lastBand = 0; // where the previous band's rectangles start in m_united
    int lastEnd = -1;
    for (std::size_t e = 0; e + 1 < m_edges.size(); ++e) {
        const int top = m_edges[e], end = m_edges[e + 1];
        m_runs.clear();
        for (const PixelBounds &r : m_cut)
            if (r.top <= top && r.bottom + 1 >= end)
                m_runs.push_back({r.left, top, r.right, end - 1});
        if (m_runs.empty())
            continue;
        std::sort(m_runs.begin(), m_runs.end(),
                  [](const PixelBounds &a, const PixelBounds &b) { return a.left < b.left; });
        std::size_t n = 0;
        for (std::size_t i = 1; i < m_runs.size(); ++i) {
            if (m_runs[i].left <= m_runs[n].right + 1)
                m_runs[n].right = std::max(m_runs[n].right, m_runs[i].right);
            else
                m_runs[++n] = m_runs[i];
        }
        m_runs.resize(n + 1);
        const bool sameColumns =
            lastEnd == top && m_united.size() - lastBand == m_runs.size()
            && std::equal(m_runs.begin(), m_runs.end(), m_united.begin() + long(lastBand),
                          [](const PixelBounds &a, const PixelBounds &b) {
                              return a.left == b.left && a.right == b.right;
                          });
        if (sameColumns) {
            for (std::size_t i = lastBand; i < m_united.size(); ++i)
                m_united[i].bottom = end - 1;
        } else {
            lastBand = m_united.size();
            m_united.insert(m_united.end(), m_runs.begin(), m_runs.end());
        }
        lastEnd = end;
    }
    return m_united;
}

} // namespace orvanta
