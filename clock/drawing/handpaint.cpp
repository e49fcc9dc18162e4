#include "clock/drawing/handpaint.h"

#include "clock/dial/handraster.h"

#include <QImage>
#include <QRect>
#include <QRegion>

#include <algorithm>

namespace orvanta {

QRegion segmentCover(const HandSegment &segment)
{
    // Short enough that a slanted hand's pieces hold little besides the hand, long enough that a
    // hand is a handful of rectangles for the paint and the window system to go through.
    constexpr qint64 kPieceLength = 32;
    const PixelBounds b = segmentBounds(segment);
    const bool alongX = b.right - b.left >= b.bottom - b.top;
    const qint64 fromMajor = alongX ? segment.From.x : segment.From.y;
    const qint64 toMajor = alongX ? segment.To.x : segment.To.y;
    const qint64 fromMinor = alongX ? segment.From.y : segment.From.x;
    const qint64 toMinor = alongX ? segment.To.y : segment.To.x;
    const qint64 majorLow = alongX ? b.left : b.top, majorHigh = alongX ? b.right : b.bottom;
    const qint64 minorLow = alongX ? b.top : b.left, minorHigh = alongX ? b.bottom : b.right;
    // A pixel of the segment lies less than this far across from the line through its ends, at
    // the same place along: half a pixel of rounding for a thin hand, the half width stretched by
    // the slant (at most 1.5 x sqrt 2) for a thick one; past the ends, within the end's reach.
    const qint64 margin = segment.PenWidth <= 1 ? 1 : segment.PenWidth;
    // Where the line is across at `major`, rounded outwards by `direction`.
    const auto acrossAt = [&](qint64 major, int direction) {
        major = std::clamp(major, std::min(fromMajor, toMajor), std::max(fromMajor, toMajor));
        if (toMajor == fromMajor)
            return fromMinor;
        const qint64 numerator = (major - fromMajor) * (toMinor - fromMinor);
        const qint64 denominator = toMajor - fromMajor;
        qint64 quotient = numerator / denominator;
        if (numerator % denominator != 0
            && ((numerator < 0) != (denominator < 0)) == (direction < 0))
            quotient += direction;
        return fromMinor + quotient;
    };
    QRegion cover;
    for (qint64 start = majorLow; start <= majorHigh; start += kPieceLength) {
        const qint64 end = std::min(start + kPieceLength - 1, majorHigh);
        const qint64 low =
            std::max(minorLow, std::min(acrossAt(start, -1), acrossAt(end, -1)) - margin);
        const qint64 high =
            std::min(minorHigh, std::max(acrossAt(start, 1), acrossAt(end, 1)) + margin);
        cover += alongX ? QRect(QPoint(int(start), int(low)), QPoint(int(end), int(high)))
                        : QRect(QPoint(int(low), int(start)), QPoint(int(high), int(end)));
    }
    return cover;
}

void drawHandSegments(QImage &image, const HandSegments &segments, const QRect &shown,
                      const QPoint &origin)
{
    const QRect clip = shown.intersected(QRect(-origin, image.size()));
    if (clip.isEmpty())
        return;
    // One look-up of the pixels for all the hands: scanLine() checks for sharing at every call.
    uchar *const bits =
        image.bits() + origin.y() * image.bytesPerLine() + origin.x() * qsizetype(sizeof(QRgb));
    const qsizetype stride = image.bytesPerLine();
    const PixelBounds bounds{clip.left(), clip.top(), clip.right(), clip.bottom()};
    for (const HandSegment &s : segments) {
        const QRgb colour = qRgb(s.PenColor.red, s.PenColor.green, s.PenColor.blue);
        rasterizeSegment(s, bounds, [&](int x, int y) {
            reinterpret_cast<QRgb *>(bits + y * stride)[x] = colour;
        });
    }
}

} // namespace orvanta
