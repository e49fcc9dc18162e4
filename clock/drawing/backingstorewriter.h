#pragma once

#include "clock/dial/handraster.h"

#include <QtGlobal>

#include <vector>

class QBackingStore;
class QPoint;
class QSize;
class QWindow;

namespace orvanta {

class ClockFace;

// Draws part of the face, hands included, straight into a window's backing store and sends those
// pixels to the window system at once, outside any paint event.
//
// A tick changes a few rectangles along the hands and nothing else in the window. Qt's paint
// cycle would get there through a posted update, a paint event, a QPainter and a walk of the
// widget tree, and its flush through regions, clip lists and a copy on the server, which costs
// more than drawing the pixels themselves. On X11 each rectangle goes to the window with one
// PutImage, as the benchmark's limit program sends it (bench/README.md, "Against the limit"); the
// backing store gets the same pixels, so that whatever Qt shows from it later is right.
class BackingStoreWriter
{
public:
    explicit BackingStoreWriter(const ClockFace &face);
    ~BackingStoreWriter();
    BackingStoreWriter(const BackingStoreWriter &) = delete;
    BackingStoreWriter &operator=(const BackingStoreWriter &) = delete;

    // Draws `rects` of the face stretched to `size`, both in the window's device pixels, the
    // face's top-left corner at `offset` (in the widgets' pixels) in `window`, and sends them.
    // False, with nothing drawn, when the store cannot take them this way (another pixel format,
    // a window not on screen or of another size): the caller repaints instead.
    bool write(QWindow *window, QBackingStore *store, const QPoint &offset, const QSize &size,
               const std::vector<PixelBounds> &rects);

    // Whether pixels went to the window past Qt since the window was last exposed: Qt keeps a
    // copy of the store on the server, which those did not reach, and shows it when the window is
    // exposed again unless told that the whole store is to be sent anew.
    bool passedQt() const { return m_passedQt; }
    void caughtUp() { m_passedQt = false; }

private:
    bool sendDirect(QWindow *window, const QPoint &origin, const uchar *face, qsizetype stride,
                    const std::vector<PixelBounds> &rects);

    const ClockFace &m_face;
    // One rectangle's pixels on their way to the server.
    std::vector<quint32> m_scratch;
    // The X server the pixels go to, and what it takes: nothing where there is none.
    void *m_connection = nullptr;
    bool m_checked = false;
    quint32 m_gc = 0;
    quint32 m_gcWindow = 0;
    quint32 m_maxRequestBytes = 0;
    bool m_passedQt = false;
};

} // namespace orvanta
