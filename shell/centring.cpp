#include "shell/centring.h"

#include <QPoint>
#include <QRect>
#include <QSize>

#include <algorithm>

namespace orvanta {

QPoint centredOrigin(const QRect &screen, const QSize &outer)
{
    const int left = std::max(0, (screen.width() - outer.width()) / 2);
    const int top = std::max(0, (screen.height() - outer.height()) / 2);
    return screen.topLeft() + QPoint(left, top);
}

} // namespace orvanta
