#include "clock/handslayer.h"

#include "clock/drawing/clockface.h"
#include "clock/drawing/devicepixels.h"
#include "clock/drawing/facerenderer.h"
#include "shell/failureguard.h"

#include <QBackingStore>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QWindow>

namespace orvanta {

HandsLayer::HandsLayer(ClockFace &face, QWidget *parent)
    : QWidget(parent)
    , m_face(face)
    , m_writer(face)
{
    // It paints every pixel itself: nothing beneath it needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Every right-button event comes to us, so the menu opens on the release, never on the press.
    setContextMenuPolicy(Qt::PreventContextMenu);
    // Signals of our own model, but delivered through Qt: guarded all the same.
    connect(&m_face, &ClockFace::changed, this, guard(this, &HandsLayer::refreshFace));
}

void HandsLayer::showHands(const std::vector<PixelBounds> &pixels)
{
    if (pixels.empty())
        return;
    // This layer's pixels depend on nothing else in the window, so they go straight into the
    // window's backing store; whatever that cannot take goes through repaint(), in our pixels,
    // which a scaled screen makes larger than the backing store's.
    QWidget *top = window();
    QWindow *handle = top->windowHandle();
    watch(handle);
    const bool written = isVisible() && updatesEnabled()
                         && m_writer.write(handle, top->backingStore(), mapTo(top, QPoint(0, 0)),
                                           m_face.pixelSize(), pixels);
    if (!written) {
        QRegion region;
        for (const PixelBounds &r : pixels)
            region += QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
        repaint(widgetCover(region, devicePixelRatio()));
    }
}

std::optional<DirectTarget> HandsLayer::directTarget()
{
    if (!isVisible() || !updatesEnabled())
        return std::nullopt;
    QWidget *top = window();
    QWindow *handle = top->windowHandle();
    watch(handle);
    return m_writer.directTarget(handle, top->backingStore(), mapTo(top, QPoint(0, 0)),
                                 m_face.pixelSize());
}

void HandsLayer::watch(QWindow *handle)
{
    if (handle == m_watched)
        return;
    if (m_watched)
        m_watched->removeEventFilter(this);
    m_watched = handle;
    if (handle)
        handle->installEventFilter(this);
}

bool HandsLayer::eventFilter(QObject *watched, QEvent *event)
{
    // Before Qt shows the exposed part from its copy on the server, which the pixels the writer
    // sent past it never reached: the whole store is to go to the server again, from the image,
    // which holds them (Qt sends only the exposed part of it).
    if (event->type() == QEvent::Expose && watched == m_watched && m_writer.passedQt()) {
        if (QBackingStore *store = window()->backingStore(); store && m_watched->isExposed()) {
            store->beginPaint(QRect(QPoint(0, 0), m_watched->size()));
            store->endPaint();
            m_writer.caughtUp();
        }
    }
    return QWidget::eventFilter(watched, event);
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
