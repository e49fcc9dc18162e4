/*
 * Converts between floating-point values and the six-byte form, rounding on the way in and exactly
 * on the way out. Both directions work on a 40-bit integer significand whose top bit is 1; that
 * bit is implied, so its place in the stored bytes carries the sign instead.
 */
#include "clock/dial/real48.h"

#include <cmath>

namespace orvanta {

namespace {
constexpr int kBias = 129;
constexpr int kSignificantBits = 40;
constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << (kSignificantBits - 1)) - 1;
} // namespace

Real48 Real48::fromLongDouble(long double value)
{
    Real48 r;
    if (value == 0 || std::isnan(value))
        return r;

    const bool negative = std::signbit(value);
    int exp2 = 0;
    // |value| = m * 2^exp2 with m in [0.5, 1): scale m to a 40-bit integer part plus dropped bits.
    const long double m = std::frexp(std::fabs(value), &exp2);
    const long double scaled = std::ldexp(m, kSignificantBits); // in [2^39, 2^40)
    const long double kept = std::floor(scaled);
    std::uint64_t significand = static_cast<std::uint64_t>(kept);
    if (scaled - kept >= 0.5L) // the first dropped bit
        ++significand;
    // Rounding up forty one-bits gives 2^40, one bit too long; halving it to 2^39 and raising the
    // exponent keeps the value the same.
    if (significand == (std::uint64_t{1} << kSignificantBits)) {
        significand >>= 1;
        ++exp2;
    }

    // value = significand * 2^(exp2 - 40) = 1.fraction * 2^(exp2 - 1), so the biased exponent is
    // exp2 - 1 + 129.
    int biased = exp2 - 1 + kBias;
    // Returning r untouched also drops the sign, so a tiny negative value equals a default Real48.
    if (biased <= 0)
        return r;
    if (biased > 255) {
        biased = 255;
        significand = (std::uint64_t{1} << kSignificantBits) - 1;
    }

    const std::uint64_t fraction = significand & kFractionMask;
    r.m_bytes[0] = static_cast<std::uint8_t>(biased);
    for (int i = 0; i < 5; ++i)
        r.m_bytes[1 + i] = static_cast<std::uint8_t>(fraction >> (8 * i));
    if (negative)
        r.m_bytes[5] |= 0x80;
    return r;
}

double Real48::toDouble() const
{
    if (m_bytes[0] == 0)
        return 0.0;
    std::uint64_t fraction = 0;
    for (int i = 0; i < 5; ++i)
        fraction |= std::uint64_t{m_bytes[1 + i]} << (8 * i);
    const bool negative = (fraction >> 39) & 1;
    fraction &= kFractionMask;
    const std::uint64_t significand = fraction | (std::uint64_t{1} << (kSignificantBits - 1));
    // The significand carries 39 fraction bits, hence the extra 39 taken off the exponent: for
    // 1.0, byte 0 is 129 and 2^39 * 2^-39 gives 1.
    const double magnitude =
        std::ldexp(static_cast<double>(significand), m_bytes[0] - kBias - (kSignificantBits - 1));
    return negative ? -magnitude : magnitude;
}

} // namespace orvanta
