#include "clock/handsoverlay.h"

#include "clock/drawing/backingstorewriter.h"
#include "clock/drawing/clockface.h"
#include "clock/drawing/devicepixels.h"
#include "clock/drawing/facerenderer.h"
#include "shell/failureguard.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QWindow>

namespace orvanta {

HandsOverlay::HandsOverlay(ClockFace &face, QWidget *parent)
    : QWidget(parent)
    , m_face(face)
{
    // It paints every pixel itself: nothing beneath it needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Every right-button event comes to us, so the menu opens on the release, never on the press.
    setContextMenuPolicy(Qt::PreventContextMenu);
    connect(&m_face, &ClockFace::changed, this, &HandsOverlay::refreshFace);
}

void HandsOverlay::setHands(const HandSegments &segments)
{
    // The hands are in the backing store's pixels, which a scaled screen makes smaller than ours.
    const qreal ratio = devicePixelRatio();
    const QSize inDevice = m_face.pixelSize();
    const QRegion dirty = m_face.moveHands(segments) & QRect(QPoint(0, 0), inDevice);
    if (dirty.isEmpty())
        return;
    // This layer's pixels depend on nothing else in the window, so they go straight into the
    // window's backing store; whatever that cannot take goes through repaint().
    QWidget *top = window();
    const bool written =
        isVisible() && updatesEnabled()
        && BackingStoreWriter(m_face).write(top->windowHandle(), top->backingStore(),
                                            mapTo(top, QPoint(0, 0)), inDevice, dirty);
    if (!written)
        repaint(widgetCover(dirty, ratio));
}

void HandsOverlay::refreshFace(const QRect &pictureArea)
{
    update(widgetCover(m_face.renderer().mapFromPicture(pictureArea, m_face.pixelSize()),
                       devicePixelRatio())
           & rect());
}

void HandsOverlay::paintEvent(QPaintEvent *event)
{
    guarded([&] {
        QPainter painter(this);
        m_face.renderer().paint(painter, m_face.pixelSize(), event->region(), m_face.hands());
        if (!m_painted) {
            m_painted = true;
            emit firstPainted();
        }
    });
}

void HandsOverlay::resizeEvent(QResizeEvent *)
{
    // The hands of the last tick belong to the old size; the next tick draws them anew.
    m_face.clearHands();
}

void HandsOverlay::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton && rect().contains(event->position().toPoint()))
        emit contextMenuRequested(event->globalPosition().toPoint());
    QWidget::mouseReleaseEvent(event);
}

} // namespace orvanta
