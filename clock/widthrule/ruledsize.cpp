/*
 * Works out a client size whose outer width follows from its outer height, and converts size
 * bounds to server pixels.
 */
#include "clock/widthrule/ruledsize.h"

#include "clock/dial/dial.h"
#include "shell/pixelscale.h"

#include <QWidget>

#include <algorithm>
#include <limits>

namespace orvanta {

std::optional<QSize> ruledClientSize(const QSize &client, const QMargins &frame,
                                     const QSize &mostOuter)
{
    // 64 bits: an unbounded side is the largest int.
    const auto within = [](qint64 most, int margins) {
        // At least 1 even when the margins exceed the bound, so the clamps below never get an
        // upper limit under their lower one.
        return int(std::clamp<qint64>(most - margins, 1, std::numeric_limits<int>::max()));
    };
    const int height =
        std::clamp(client.height(), 1, within(mostOuter.height(), frame.top() + frame.bottom()));
    // The height is settled first; a width cut by its own bound leaves it unchanged.
    const int outerWidth = proportionalWidth(height + frame.top() + frame.bottom());
    const int width = std::clamp(outerWidth - frame.left() - frame.right(), 1,
                                 within(mostOuter.width(), frame.left() + frame.right()));
    const QSize ruled(width, height);
    if (ruled == client)
        return std::nullopt;
    return ruled;
}

QSize boundInServerPixels(const QSize &logicalMost, const PixelScale &scale)
{
    const auto side = [&scale](int logical) {
        if (logical >= QWIDGETSIZE_MAX)
            return std::numeric_limits<int>::max();
        // At a ratio of 1.5, a bound of 801 gives 1201.5, rounded to 1202.
        return int(std::min<qreal>(qRound64(logical * scale.ratio()), QWIDGETSIZE_MAX));
    };
    return QSize(side(logicalMost.width()), side(logicalMost.height()));
}

} // namespace orvanta
