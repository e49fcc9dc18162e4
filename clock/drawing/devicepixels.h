#pragma once

#include <QRect>
#include <QRegion>
#include <QSize>

namespace orvanta {

// On a scaled screen a widget's pixel is `ratio` pixels of the window's backing store; the face
// and the hands are drawn in the backing store's pixels, so that the clock on a 200 % desktop
// shows what it shows in a window of twice the size at 100 %.

// The backing store's size for a widget of `size`, rounded as Qt rounds it.
QSize deviceSize(const QSize &size, qreal ratio);
// Every device pixel a widget's pixels in `area` touch, and every widget pixel that touches a
// device pixel in `area`: what a repaint of the one must cover in the other.
QRegion deviceCover(const QRegion &area, qreal ratio);
QRegion widgetCover(const QRegion &deviceArea, qreal ratio);

} // namespace orvanta
