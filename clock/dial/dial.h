#pragma once

#include "clock/dial/real48.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>

// The arithmetic of the clock face, in client pixels (origin top-left, y downward) and in radians
// measured clockwise from 12 o'clock.
namespace orvanta {

// The client size the design values below were made for. The face picture is one pixel narrower.
inline constexpr std::int32_t kDesignClientWidth = 417;
inline constexpr std::int32_t kDesignClientHeight = 526;
inline constexpr std::int32_t kFacePictureWidth = kDesignClientWidth - 1;
inline constexpr std::int32_t kFacePictureHeight = kDesignClientHeight;
// The window's declared outer size (frame included), by which it is centred when first shown.
inline constexpr std::int32_t kDeclaredOuterWidth = 425;
inline constexpr std::int32_t kDeclaredOuterHeight = 553;

struct DialGeometry
{
    std::int32_t CenterX = 0;
    std::int32_t CenterY = 0;
    std::int32_t HourLength = 0;
    std::int32_t MinuteLength = 0;
    std::int32_t SecondLength = 0;
    std::int32_t HourMarkFrom = 0;
    std::int32_t HourMarkTo = 0;
    std::int32_t MinuteMarkFrom = 0;
    std::int32_t MinuteMarkTo = 0;
    std::int32_t SecondTailLength = 0;

    friend bool operator==(const DialGeometry &, const DialGeometry &) = default;
};

// The geometry at the design client size.
DialGeometry designDialGeometry();

// Each field from the client size and its design constant alone, so repeated resizes accumulate
// no rounding. Products are 64-bit, so no client size a window system allows can overflow.
DialGeometry ScaleDialGeometry(std::int32_t clientWidth, std::int32_t clientHeight);

// The outer width that goes with an outer height: height × 417 div 526, computed in 64 bits.
std::int32_t proportionalWidth(std::int32_t outerHeight);

struct ClockAngles
{
    Real48 HourAngle;
    Real48 MinuteAngle;
    Real48 SecondAngle;

    friend bool operator==(const ClockAngles &, const ClockAngles &) = default;
};

// hour 0-23 (not reduced modulo 12, so afternoon hour angles lie between 2π and 4π), minute and
// second 0-59, all from one reading of the local time.
ClockAngles ComputeClockAngles(int hour, int minute, int second);

// Whether a tick whose hour angle is `hourAngle` must write the date: on the first tick (nothing
// written yet) and whenever the minute, hence the hour angle, has changed.
bool DateRedrawNeeded(const std::optional<Real48> &lastHourAngle, const Real48 &hourAngle);

struct Point
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const Point &, const Point &) = default;
};

struct Rgb
{
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Rgb &, const Rgb &) = default;
};

inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kYellow{255, 255, 0};

struct HandSegment
{
    Point From;
    Point To;
    int PenWidth = 1;
    Rgb PenColor = kBlack;
    friend bool operator==(const HandSegment &, const HandSegment &) = default;
};

using HandSegments = std::array<HandSegment, 6>;

// Tail of the second hand, second hand, hour hand, minute hand, then the yellow marks on the hour
// and minute hands: later segments paint over earlier ones.
HandSegments BuildHandSegments(const DialGeometry &geometry, const ClockAngles &angles);

// dx = Round(sin a × L), dy = Round(cos a × L), rounding exact halves to even.
struct Offset
{
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    friend bool operator==(const Offset &, const Offset &) = default;
};

Offset handOffset(const Real48 &angle, std::int32_t length);

// The same arithmetic carried out in a chosen floating-point type. The program uses double; the
// tests check that double gives the same results as 80-bit extended precision everywhere.
template<typename Real>
ClockAngles computeClockAnglesIn(int hour, int minute, int second)
{
    const Real twelfth = Real(1) / Real(12);
    const Real sixtieth = Real(1) / Real(60);
    const Real pi = std::numbers::pi_v<Real>;
    const Real hourAngle =
        ((Real(hour) * twelfth) + ((Real(minute) * sixtieth) * twelfth)) * Real(2) * pi;
    const Real minuteAngle = ((Real(minute) * sixtieth) * Real(2)) * pi;
    const Real secondAngle = ((Real(second) * sixtieth) * Real(2)) * pi;
    return {Real48::fromLongDouble(hourAngle), Real48::fromLongDouble(minuteAngle),
            Real48::fromLongDouble(secondAngle)};
}

template<typename Real>
Offset handOffsetIn(const Real48 &angle, std::int32_t length)
{
    const Real a = static_cast<Real>(angle.toDouble());
    const Real l = static_cast<Real>(length);
    // nearbyint rounds halves to even in the default rounding mode, which the program keeps.
    return {static_cast<std::int32_t>(std::nearbyint(std::sin(a) * l)),
            static_cast<std::int32_t>(std::nearbyint(std::cos(a) * l))};
}

} // namespace orvanta
