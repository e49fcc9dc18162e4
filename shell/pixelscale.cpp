#include "shell/pixelscale.h"

#include <QScreen>
#include <QWindow>

#include <cmath>

namespace orvanta {

namespace {

// Qt multiplies by the inverse of the ratio rather than dividing by it, and rounds as QSize's and
// QPoint's own products do; the same steps give the same pixel in every case.
int scaled(int value, qreal factor)
{
    return qRound(value * factor);
}

} // namespace

PixelScale::PixelScale(qreal ratio, const QPoint &screenOrigin)
    : m_ratio(std::isfinite(ratio) && ratio > 0 ? ratio : 1.0)
    , m_origin(screenOrigin)
{
}

PixelScale PixelScale::of(const QWindow *window)
{
    if (!window)
        return {};
    const QScreen *screen = window->screen();
    return PixelScale(window->devicePixelRatio(),
                      screen ? screen->geometry().topLeft() : QPoint(0, 0));
}

QSize PixelScale::toLogical(const QSize &server) const
{
    return server * (qreal(1) / m_ratio);
}

QPoint PixelScale::toLogical(const QPoint &server) const
{
    return (server - m_origin) * (qreal(1) / m_ratio) + m_origin;
}

QRect PixelScale::toLogical(const QRect &server) const
{
    return QRect(toLogical(server.topLeft()), toLogical(server.size()));
}

QMargins PixelScale::toLogical(const QMargins &server) const
{
    const qreal factor = qreal(1) / m_ratio;
    return QMargins(scaled(server.left(), factor), scaled(server.top(), factor),
                    scaled(server.right(), factor), scaled(server.bottom(), factor));
}

QSize PixelScale::toServer(const QSize &logical) const
{
    return logical * m_ratio;
}

QPoint PixelScale::toServer(const QPoint &logical) const
{
    return (logical - m_origin) * m_ratio + m_origin;
}

QMargins PixelScale::toServer(const QMargins &logical) const
{
    return QMargins(scaled(logical.left(), m_ratio), scaled(logical.top(), m_ratio),
                    scaled(logical.right(), m_ratio), scaled(logical.bottom(), m_ratio));
}

} // namespace orvanta
