/*
 * Computes where a clock's hands and their marks are drawn: a fixed design geometry is scaled to
 * the client size, a time becomes angles, and BuildHandSegments joins the two into line segments.
 * Nothing is stored between calls. The angle arithmetic sits in templates, used here with double.
 */
#include "clock/dial/dial.h"

namespace orvanta {

namespace {

std::int32_t scaled(std::int32_t size, std::int64_t designValue, std::int64_t designSize)
{
    // C++ division truncates toward zero, as the rule asks; 64-bit products cannot overflow here
    // and the quotient of an int32 by a ratio below one always fits back.
    return static_cast<std::int32_t>(std::int64_t{size} * designValue / designSize);
}

Point pointAt(const DialGeometry &g, const Real48 &angle, std::int32_t length)
{
    const Offset o = handOffset(angle, length);
    return {g.CenterX + o.dx, g.CenterY - o.dy};
}

Point tailPointAt(const DialGeometry &g, const Real48 &angle, std::int32_t length)
{
    // Both signs are the reverse of pointAt's, so the tail lies opposite the hand: around a centre
    // of (200, 260), an offset of (10, 30) gives a tip at (210, 230) and a tail at (190, 290).
    const Offset o = handOffset(angle, length);
    return {g.CenterX - o.dx, g.CenterY + o.dy};
}

} // namespace

DialGeometry designDialGeometry()
{
    return {200, 260, 66, 96, 116, 36, 60, 56, 90, 16};
}

DialGeometry ScaleDialGeometry(std::int32_t clientWidth, std::int32_t clientHeight)
{
    // Scaling starts from the design each time, so rounding does not build up over repeated
    // resizes. Only CenterX follows the width; the lengths share the height's ratio.
    const DialGeometry d = designDialGeometry();
    const auto byHeight = [clientHeight](std::int32_t designValue) {
        return scaled(clientHeight, designValue, kDesignClientHeight);
    };
    return {
        scaled(clientWidth, d.CenterX, kDesignClientWidth),
        byHeight(d.CenterY),
        byHeight(d.HourLength),
        byHeight(d.MinuteLength),
        byHeight(d.SecondLength),
        byHeight(d.HourMarkFrom),
        byHeight(d.HourMarkTo),
        byHeight(d.MinuteMarkFrom),
        byHeight(d.MinuteMarkTo),
        byHeight(d.SecondTailLength),
    };
}

std::int32_t proportionalWidth(std::int32_t outerHeight)
{
    return scaled(outerHeight, kDesignClientWidth, kDesignClientHeight);
}

ClockAngles ComputeClockAngles(int hour, int minute, int second)
{
    return computeClockAnglesIn<double>(hour, minute, second);
}

bool DateRedrawNeeded(const std::optional<Real48> &lastHourAngle, const Real48 &hourAngle)
{
    // The empty case must be tested first, as it has no value to compare.
    return !lastHourAngle || *lastHourAngle != hourAngle;
}

Offset handOffset(const Real48 &angle, std::int32_t length)
{
    return handOffsetIn<double>(angle, length);
}

HandSegments BuildHandSegments(const DialGeometry &g, const ClockAngles &a)
{
    const Point center{g.CenterX, g.CenterY};
    // The yellow marks come last so that, drawn in order, they lie over the black hands: in the
    // design the hour mark spans 36 to 60 of a hand 66 long.
    return {{
        {center, tailPointAt(g, a.SecondAngle, g.SecondTailLength), 3, kBlack},
        {center, pointAt(g, a.SecondAngle, g.SecondLength), 1, kBlack},
        {center, pointAt(g, a.HourAngle, g.HourLength), 3, kBlack},
        {center, pointAt(g, a.MinuteAngle, g.MinuteLength), 3, kBlack},
        {pointAt(g, a.HourAngle, g.HourMarkFrom), pointAt(g, a.HourAngle, g.HourMarkTo), 1,
         kYellow},
        {pointAt(g, a.MinuteAngle, g.MinuteMarkFrom), pointAt(g, a.MinuteAngle, g.MinuteMarkTo), 1,
         kYellow},
    }};
}

} // namespace orvanta
