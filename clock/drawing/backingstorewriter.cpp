/*
 * Paints a region of the face into the backing store's image between beginPaint and endPaint, then
 * flushes it only if the renderer accepted the image. The caller's region stays in device pixels
 * for the renderer, while the store gets a widget-pixel cover of it.
 */
#include "clock/drawing/backingstorewriter.h"

#include "clock/drawing/clockface.h"
#include "clock/drawing/devicepixels.h"
#include "clock/drawing/facerenderer.h"

#include <QBackingStore>
#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QSize>
#include <QWindow>

namespace orvanta {

BackingStoreWriter::BackingStoreWriter(const ClockFace &face)
    : m_face(face)
{
}

bool BackingStoreWriter::write(QWindow *window, QBackingStore *store, const QPoint &offset,
                               const QSize &size, const QRegion &region) const
{
    if (!window || !window->isExposed() || !store)
        return false;
    // The store takes and sends areas in the widgets' pixels; the face is drawn in its own.
    const qreal ratio = window->devicePixelRatio();
    // Rounded outwards: at ratio 1.5, device pixel 100 straddles widget pixels 66 and 67, and both
    // are included.
    const QRegion inWindow = widgetCover(region, ratio).translated(offset);
    store->beginPaint(inWindow);
    QPaintDevice *device = store->paintDevice();
    const bool painted =
        device && device->devType() == QInternal::Image
        && m_face.renderer().renderInto(*static_cast<QImage *>(device), offset * ratio, size,
                                        region, m_face.hands());
    store->endPaint();
    if (painted)
        store->flush(inWindow, window);
    return painted;
}

} // namespace orvanta
