#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWindow;

namespace orvanta {

// The X server counts a window's place and size in its own pixels; Qt's widgets count them in
// device-independent pixels, which on a scaled desktop are `ratio` server pixels each. The server's
// numbers are turned into Qt's the way Qt itself turns them, rounding each to the nearest pixel,
// and a screen's top-left corner is the same point in both. A conversion there and back can be a
// pixel off at a fractional ratio (547 server pixels are 438 of Qt's at 1.25, which are 548), so
// what is compared with the server is compared in the server's pixels.
class PixelScale
{
public:
    PixelScale() = default;
    // `screenOrigin`: the top-left corner of the screen the window is on.
    PixelScale(qreal ratio, const QPoint &screenOrigin);

    // The scale of the screen `window` is on; none (1) for no window, or a ratio Qt could not use.
    static PixelScale of(const QWindow *window);

    qreal ratio() const { return m_ratio; }

    QSize toLogical(const QSize &server) const;
    QPoint toLogical(const QPoint &server) const;
    QRect toLogical(const QRect &server) const;
    QMargins toLogical(const QMargins &server) const;

    QSize toServer(const QSize &logical) const;
    QPoint toServer(const QPoint &logical) const;
    QMargins toServer(const QMargins &logical) const;

    // Whether a window of `logical` size in Qt's pixels can be one of `server` size in the
    // server's: Qt turns a window's geometry into the server's pixels edge by edge, so at a
    // fractional ratio the same size comes out a pixel apart at two places on the screen, and a
    // server pixel less than a Qt pixel may leave Qt's size as it was. At 100 % only the same
    // size will do.
    bool fits(const QSize &server, const QSize &logical) const;

private:
    qreal m_ratio = 1.0;
    QPoint m_origin;
};

} // namespace orvanta
