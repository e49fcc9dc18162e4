#pragma once

class QPoint;
class QRect;
class QSize;

namespace orvanta {

// Top-left of a window of outer size `outer` centred on `screen`, never left of or above the
// screen's own top-left corner: a window larger than the screen keeps its title bar on it.
QPoint centredOrigin(const QRect &screen, const QSize &outer);

} // namespace orvanta
