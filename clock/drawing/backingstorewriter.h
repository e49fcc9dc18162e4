#pragma once

class QBackingStore;
class QPoint;
class QRegion;
class QSize;
class QWindow;

namespace orvanta {

class ClockFace;

// Draws part of the face, hands included, straight into a window's backing store and sends those
// pixels to the window system at once, outside any paint event.
//
// A tick changes a few rectangles along the hands and nothing else in the window. Qt's paint
// cycle would get there through a posted update, a paint event, a QPainter and a walk of the
// widget tree, which costs more than drawing the pixels themselves. Skipping it is what keeps the
// clock at or below xclock in bench/README.md's figures "CPU, program + X server (ms/s)" and
// "instructions per plain tick" (see the README's latest figures).
class BackingStoreWriter
{
public:
    explicit BackingStoreWriter(const ClockFace &face);

    // Draws `region` of the face stretched to `size`, both in the window's device pixels, the
    // face's top-left corner at `offset` (in the widgets' pixels) in `window`, and sends it. False,
    // with nothing drawn, when the store cannot take it this way (another pixel format, a window
    // not on screen): the caller repaints instead.
    bool write(QWindow *window, QBackingStore *store, const QPoint &offset, const QSize &size,
               const QRegion &region) const;

private:
    const ClockFace &m_face;
};

} // namespace orvanta
