#include "clock/handsoverlay.h"

#include "clock/drawing/facerenderer.h"
#include "clock/drawing/handpaint.h"
#include "shell/failureguard.h"

#include <QBackingStore>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QWindow>

namespace orvanta {

HandsOverlay::HandsOverlay(const FaceRenderer *face, QWidget *parent)
    : QWidget(parent)
    , m_face(face)
{
    // It paints every pixel itself: nothing beneath it needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Every right-button event comes to us, so the menu opens on the release, never on the press.
    setContextMenuPolicy(Qt::PreventContextMenu);
}

void HandsOverlay::setHands(const HandSegments &segments)
{
    // Only where a hand left or arrived is painted again; the hands that stayed are drawn there
    // too, over the face, as a whole repaint would draw them.
    QRegion dirty;
    for (size_t i = 0; i < segments.size(); ++i) {
        if (m_hands && (*m_hands)[i] == segments[i])
            continue;
        if (m_hands)
            dirty += segmentCover((*m_hands)[i]);
        dirty += segmentCover(segments[i]);
    }
    m_hands = segments;
    dirty &= rect();
    if (!dirty.isEmpty() && !paintAndShow(dirty))
        repaint(dirty);
}

bool HandsOverlay::paintAndShow(const QRegion &region)
{
    // A tick changes nothing but this layer's own pixels, which depend on nothing else in the
    // window: they are written into the window's backing store and sent at once, the way the
    // widget paint cycle would end, without its events, painter and posted update. Whatever the
    // window's backing store cannot take this way (a scaled screen, another pixel format, a
    // window not on screen) goes through repaint().
    QWidget *top = window();
    QWindow *handle = top->windowHandle();
    QBackingStore *store = top->backingStore();
    if (!handle || !handle->isExposed() || !store || !isVisible() || !updatesEnabled()
        || handle->devicePixelRatio() != 1.0)
        return false;
    const QPoint offset = mapTo(top, QPoint(0, 0));
    const QRegion inWindow = region.translated(offset);
    store->beginPaint(inWindow);
    QPaintDevice *device = store->paintDevice();
    const bool painted =
        device && device->devType() == QInternal::Image
        && m_face->renderInto(*static_cast<QImage *>(device), offset, size(), region, shownHands());
    store->endPaint();
    if (painted)
        store->flush(inWindow, handle);
    return painted;
}

void HandsOverlay::refreshFace(const QRect &pictureArea)
{
    update(m_face->mapFromPicture(pictureArea, size()).intersected(rect()));
}

void HandsOverlay::paintEvent(QPaintEvent *event)
{
    guarded([&] {
        QPainter painter(this);
        m_face->paint(painter, size(), event->region(), shownHands());
        if (!m_painted) {
            m_painted = true;
            emit firstPainted();
        }
    });
}

void HandsOverlay::resizeEvent(QResizeEvent *)
{
    // The hands of the last tick belong to the old size; the next tick draws them anew.
    m_hands.reset();
}

void HandsOverlay::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton && rect().contains(event->position().toPoint()))
        emit contextMenuRequested(event->globalPosition().toPoint());
    QWidget::mouseReleaseEvent(event);
}

} // namespace orvanta
