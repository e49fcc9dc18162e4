#include "clock/handslayer.h"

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

HandsLayer::HandsLayer(ClockFace &face, QWidget *parent)
    : QWidget(parent)
    , m_face(face)
{
    // It paints every pixel itself: nothing beneath it needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Every right-button event comes to us, so the menu opens on the release, never on the press.
    setContextMenuPolicy(Qt::PreventContextMenu);
    // Signals of our own model, but delivered through Qt: guarded all the same.
    connect(&m_face, &ClockFace::changed, this, guard(this, &HandsLayer::refreshFace));
    connect(&m_face, &ClockFace::handsMoved, this, guard(this, &HandsLayer::showHands));
}

void HandsLayer::showHands(const QRegion &pixels)
{
    // This layer's pixels depend on nothing else in the window, so they go straight into the
    // window's backing store; whatever that cannot take goes through repaint(), in our pixels,
    // which a scaled screen makes larger than the backing store's.
    QWidget *top = window();
    const bool written =
        isVisible() && updatesEnabled()
        && BackingStoreWriter(m_face).write(top->windowHandle(), top->backingStore(),
                                            mapTo(top, QPoint(0, 0)), m_face.pixelSize(), pixels);
    if (!written)
        repaint(widgetCover(pixels, devicePixelRatio()));
}

void HandsLayer::refreshFace(const QRect &pictureArea)
{
    update(widgetCover(m_face.renderer().mapFromPicture(pictureArea, m_face.pixelSize()),
                       devicePixelRatio())
           & rect());
}

void HandsLayer::paintEvent(QPaintEvent *event)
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

void HandsLayer::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton && rect().contains(event->position().toPoint()))
        emit contextMenuRequested(event->globalPosition().toPoint());
    QWidget::mouseReleaseEvent(event);
}

} // namespace orvanta
