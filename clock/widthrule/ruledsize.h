#pragma once

#include <QMargins>
#include <QSize>

#include <optional>

namespace orvanta {

class PixelScale;

// The client size that gives a window framed by `frame` the outer width the rule ties to its outer
// height, with the outer height and width, frame included, within `mostOuter`; nothing when
// `client` has it already. All in the server's pixels, in which the rule is exact.
std::optional<QSize> ruledClientSize(const QSize &client, const QMargins &frame,
                                     const QSize &mostOuter);

// A widget's largest size, given in Qt's pixels, in the server's, as Qt hands it to the window
// manager; a side without a bound stays without one.
QSize boundInServerPixels(const QSize &logicalMost, const PixelScale &scale);

} // namespace orvanta
