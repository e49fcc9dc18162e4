#pragma once

#include <QImage>
#include <QPointF>
#include <QRect>

class QPainter;

namespace orvanta::artwork::face {

inline constexpr int Width = 416;
inline constexpr int Height = 526;
// Where the clock program pivots its hands.
inline constexpr QPointF Pivot{200, 260};
// The clock program prints the weekday and day into these, so they stay plain.
inline constexpr QRect WeekdayWindow{230, 253, 30, 18};
inline constexpr QRect DayWindow{280, 253, 23, 18};
inline constexpr QRgb WindowColour = 0xfff5f3f4;

// Paints the whole picture; the painter works in picture pixels.
void paint(QPainter &p);

// The finished 256-colour picture with the windows painted in exactly.
QImage render();

} // namespace orvanta::artwork::face
