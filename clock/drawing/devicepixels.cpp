/*
 * Converts sizes and regions between widget and device pixels. Both region conversions share one
 * helper that scales each rectangle and rounds outwards, the widget direction using the inverse
 * ratio.
 */
#include "clock/drawing/devicepixels.h"

#include <cmath>

namespace orvanta {

namespace {

// The pixels from `first` to `last` of one side, taken `factor` times larger.
QRect coverScaled(const QRect &area, qreal factor)
{
    const auto low = [factor](int edge) { return int(std::floor(edge * factor)); };
    // edge + 1 is the pixel's far side: at factor 1.5, pixel 1 spans 1.5 to 3, so low gives 1 and
    // high gives 2.
    const auto high = [factor](int edge) { return int(std::ceil((edge + 1) * factor)) - 1; };
    return QRect(QPoint(low(area.left()), low(area.top())),
                 QPoint(high(area.right()), high(area.bottom())));
}

QRegion coverAll(const QRegion &area, qreal factor)
{
    if (factor == 1.0)
        return area;
    QRegion covered;
    for (const QRect &rect : area)
        covered += coverScaled(rect, factor);
    return covered;
}

} // namespace

QSize deviceSize(const QSize &size, qreal ratio)
{
    return size * ratio;
}

QRegion deviceCover(const QRegion &area, qreal ratio)
{
    return coverAll(area, ratio);
}

QRegion widgetCover(const QRegion &deviceArea, qreal ratio)
{
    return coverAll(deviceArea, qreal(1) / ratio);
}

} // namespace orvanta
