#include "shell/centring.h"

#include <QPoint>
#include <QRect>
#include <QSize>

#include <algorithm>
#include <limits>

namespace orvanta {

namespace {

// In 64 bits: a screen or a window whose edges lie near the ends of int's range (QRect::width()
// itself overflows for one reaching from 0 to INT_MAX) still gives a place.
qint64 centredStart(qint64 first, qint64 last, qint64 extent)
{
    return first + std::max<qint64>(0, (last - first + 1 - extent) / 2);
}

int clamped(qint64 value)
{
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max()));
}

} // namespace

QPoint centredOrigin(const QRect &screen, const QSize &outer)
{
    return {clamped(centredStart(screen.left(), screen.right(), outer.width())),
            clamped(centredStart(screen.top(), screen.bottom(), outer.height()))};
}

} // namespace orvanta
