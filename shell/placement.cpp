#include "shell/placement.h"

namespace orvanta {

bool looksPlaced(const Placement &seen)
{
    const QPoint offset = seen.landedClient - seen.askedFrame;
    const QPoint frame(seen.frame.margins.left(), seen.frame.margins.top());
    if (offset.x() < 0 || offset.y() < 0 || offset.x() > frame.x() || offset.y() > frame.y())
        return false;
    // Mutter puts the window into its frame where the window was, and moves the frame after.
    return offset != QPoint() || frame == QPoint();
}

PlacementRequest placementFor(const QPoint &client, const std::optional<WindowFrame> &frame,
                              const std::optional<Placement> &seen)
{
    // A frame other than the one seen belongs to another window manager, or another theme: what
    // was seen says nothing of it.
    if (!seen || !frame || frame->reported || *frame != seen->frame || !looksPlaced(*seen))
        return {client, false};
    const QPoint offset = seen->landedClient - seen->askedFrame;
    if (offset == QPoint(frame->margins.left(), frame->margins.top()))
        return {client, false};
    return {client - offset, true};
}

} // namespace orvanta
