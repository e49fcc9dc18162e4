#pragma once

#include "clock/dial/handraster.h"

#include <QPoint>
#include <QtGlobal>

#include <optional>
#include <vector>

class QBackingStore;
class QSize;
class QWindow;

namespace orvanta {

class ClockFace;

// Where a tick's pixels go when they pass Qt: the face in the backing store's image and the window
// on the X server. Taken on the window's thread; valid until that thread next handles an event,
// which may resize the store or make the window anew.
struct DirectTarget
{
    // The face's top-left pixel in the store's image, and the image's bytes per line.
    uchar *face = nullptr;
    qsizetype stride = 0;
    // That pixel in the window, in its device pixels.
    QPoint origin;
    quint32 window = 0;
};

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

    // Where write() would send the pixels past Qt, for writeDirect(); none where they cannot go
    // that way (another platform, scale or pixel format, a window not on screen or of another
    // size). Readies the face for `size`.
    std::optional<DirectTarget> directTarget(QWindow *window, QBackingStore *store,
                                             const QPoint &offset, const QSize &size);
    // Draws `rects` of the face there and sends them. Called on any thread, while nothing else
    // touches the face, the writer, the store or the window.
    void writeDirect(const DirectTarget &target, const std::vector<PixelBounds> &rects);

    // Whether pixels went to the window past Qt since the window was last exposed: Qt keeps a
    // copy of the store on the server, which those did not reach, and shows it when the window is
    // exposed again unless told that the whole store is to be sent anew.
    bool passedQt() const { return m_passedQt; }
    void caughtUp() { m_passedQt = false; }

private:
    // Whether pixels at this scale go past Qt, on this server.
    bool passesQt(qreal ratio);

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
