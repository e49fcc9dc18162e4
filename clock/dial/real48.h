#pragma once

#include <array>
#include <cstdint>

namespace orvanta {

// A six-byte real: 8-bit exponent biased by 129 (0 means zero), 39 stored fraction bits behind an
// implicit one, and a sign bit. The hand angles are kept in this form because its 40-bit rounding
// decides which pixel a hand ends on when a sine or cosine lands on a half.
class Real48
{
public:
    constexpr Real48() = default;

    // Keeps the 40 leading significant bits and adds the first dropped bit, so a dropped part of
    // half a unit or more rounds the magnitude up. Values beyond the format's range saturate to
    // its largest magnitude; values below its smallest become zero.
    static Real48 fromLongDouble(long double value);

    // Exact: every six-byte value is representable in a double.
    double toDouble() const;

    const std::array<std::uint8_t, 6> &bytes() const { return m_bytes; }

    friend bool operator==(const Real48 &, const Real48 &) = default;

private:
    // Byte 0: exponent; bytes 1..5: fraction, least significant first; top bit of byte 5: sign.
    std::array<std::uint8_t, 6> m_bytes{};
};

} // namespace orvanta
