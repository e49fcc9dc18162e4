#include "handsoverlay.h"

#include "facepicture.h"
#include "failureguard.h"
#include "handraster.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

HandsOverlay::HandsOverlay(const FacePicture *face, QWidget *parent)
    : QWidget(parent)
    , m_face(face)
{
    // It paints every pixel itself: nothing beneath it needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Every right-button event comes to us, so the menu opens on the release, never on the press.
    setContextMenuPolicy(Qt::PreventContextMenu);
}

void HandsOverlay::setHands(const orvanta::HandSegments &segments)
{
    // Only what moved is restored and shown again; the hands that stayed are drawn again over
    // themselves, which changes no pixel of theirs.
    QRect dirty;
    for (size_t i = 0; i < segments.size(); ++i) {
        if (m_hands && (*m_hands)[i] == segments[i])
            continue;
        if (m_hands) {
            const QRect old = segmentBounds((*m_hands)[i]);
            m_face->renderStretched(m_frame, old);
            dirty |= old;
        }
        dirty |= segmentBounds(segments[i]);
    }
    m_hands = segments;
    drawHands();
    if (!dirty.isEmpty())
        update(dirty.intersected(rect()));
}

void HandsOverlay::clearHands()
{
    if (!m_hands)
        return;
    QRect dirty;
    for (const orvanta::HandSegment &s : *m_hands)
        dirty |= segmentBounds(s);
    m_hands.reset();
    m_face->renderStretched(m_frame, dirty);
    update(dirty.intersected(rect()));
}

void HandsOverlay::refreshFace(const QRect &area)
{
    m_face->renderStretched(m_frame, area);
    drawHands();
    update(area.intersected(rect()));
}

void HandsOverlay::drawHands()
{
    if (m_hands)
        drawHandSegments(m_frame, *m_hands);
}

void HandsOverlay::paintEvent(QPaintEvent *event)
{
    orvanta::guarded([&] {
        QPainter painter(this);
        for (const QRect &area : event->region())
            painter.drawImage(area.topLeft(), m_frame, area);
        if (!m_painted) {
            m_painted = true;
            emit firstPainted();
        }
    });
}

void HandsOverlay::resizeEvent(QResizeEvent *)
{
    orvanta::guarded([&] {
        // The hands of the last tick belong to the old size; the next tick draws them anew.
        m_hands.reset();
        m_frame = QImage(size(), QImage::Format_RGB32);
        m_face->renderStretched(m_frame, rect());
    });
}

void HandsOverlay::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton && rect().contains(event->position().toPoint()))
        emit contextMenuRequested(event->globalPosition().toPoint());
    QWidget::mouseReleaseEvent(event);
}

QRect segmentBounds(const orvanta::HandSegment &segment)
{
    const orvanta::PixelBounds b = orvanta::SegmentBounds(segment);
    return QRect(QPoint(b.left, b.top), QPoint(b.right, b.bottom));
}

void drawHandSegments(QImage &image, const orvanta::HandSegments &segments)
{
    const int width = image.width();
    const int height = image.height();
    // One look-up of the pixels for all the hands: scanLine() checks for sharing at every call.
    uchar *const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (const orvanta::HandSegment &s : segments) {
        const QRgb colour = qRgb(s.PenColor.red, s.PenColor.green, s.PenColor.blue);
        orvanta::RasterizeSegment(s, [&](int x, int y) {
            if (x >= 0 && y >= 0 && x < width && y < height)
                reinterpret_cast<QRgb *>(bits + y * stride)[x] = colour;
        });
    }
}
